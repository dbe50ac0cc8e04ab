local Check = require "Check"
local Date = require "KSDateImp"
local Tests = {}

local parse = Date.iso8601ToTimeIntervalSinceReference

--- The results of a Lua expression about `Date`, joined by "|", in a process with one more environment variable.
local function evaluate(variable, expression)
    return Check.output("env", variable, os.getenv("QFHOST"), "EvaluateDate.lua", expression)
end

-- Evaluates the expression under each locale of `texts` (a POSIX name without ".UTF-8" unless it has a modifier) and
-- compares with its text.
local function checkLocales(expression, texts)
    for locale, text in pairs(texts) do
        local name = locale:find("[.@]") and locale or locale .. ".UTF-8"
        Check.equal(evaluate("LC_ALL=" .. name, expression), text, locale)
    end
end

function Tests.testClocks()
    Check.near(Date.timeNow() + 978307200, os.time(), 60)
    local sinceLaunch = Date.timeIntervalSinceAppLaunch()
    assert(sinceLaunch > 0 and sinceLaunch < Date.timeNowForAnimation())
end

function Tests.testTimeValues()
    Check.equal({ Date.decomposeTime(10.25) }, { 2001, 1, 1, 0, 0, 10.25 })
    Check.equal({ Date.decomposeTime(-0.25) }, { 2000, 12, 31, 23, 59, 59.75 })
    Check.equal(Date.formatDateTimeAsUTC(909714422885), "30828-09-14T02:48:05")
    for _, time in ipairs { 909714422886, 1e300, -2e10, 0 / 0, math.huge } do
        Check.equal({ Date.decomposeTime(time) }, { 1601, 1, 2, 0, 0, 0 })
    end
    Check.raises("Missing/invalid time parameter", Date.decomposeTime)
end

function Tests.testReadingTexts()
    for text, time in pairs {
        ["2001-01-01T00:00:00Z"] = 0,
        ["2001/1/1 0:0:1.0019Z"] = 1.001,
        ["2001.01.01T00:00:00+01:00"] = -3600,
        ["2001-01-01T00:00:00-0130"] = 5400,
        ["2001-01-01T00:00:59.99999999999+01"] = -3540.001,
    } do
        Check.equal(parse(text), time, text)
    end
    for _, text in ipairs {
        "", "2001-01-01T00:00", "2001-01/01T00:00:00Z", "2001-02-30T00:00:00Z", "1600-12-31T00:00:00Z",
        "67551-01-01T00:00:00Z", "2001-01-01T24:00:00Z", "2001-01-01T00:00:60Z", "2001-01-01T00:00:65541Z",
        "2001-01-01T00:00:nanZ", "2001-01-01T00:00:-1Z", "2001-01-01T00:00:00X", "2001-01-01T00:00:00+",
    } do
        Check.raises("Invalid formatting of date string(s)", parse, text)
    end
    Check.raises("Unable to convert time", parse, "1601-01-01T00:00:00+01")
    Check.raises("Missing required arguments. Expected: An ISO8601 date", parse)
end

function Tests.testDifferences()
    Check.equal(Date.diffInSeconds("2001-01-01T01:00:00+01", "2001-01-01T00:00:01.5Z"), 1.5)
    Check.equal(Date.diffInDays("2020-03-01T00:00", "2020-02-28T23:59"), -2)
    Check.raises("Missing required arguments.Expected: A start and end date", Date.diffInDays, "2020-01-01")
    Check.raises("Expected: Two dates.", Date.localizedDiffInAllComponents)
    for _, case in ipairs {
        { "2019-03-10T00:00:00", "2019-04-05T00:00:00", "false|0|0|26|0|0|0" },
        { "2020-03-10T00:00:00", "2019-03-05T00:00:00", "true|1|0|5|0|0|0" },
        { "2019-01-01T00:00:00.5", "2020-01-01T00:00:00", "false|0|11|30|23|59|59" },
        { "2020-02-29T12:00:00", "2021-03-01T00:00:00", "false|1|0|0|12|0|0" },
        { "2021-10-31T02:50:00+02", "2021-10-31T02:10:00+01", "false|0|0|0|0|20|0" },
    } do
        Check.equal(evaluate("TZ=Europe/Berlin", ("Date.localizedDiffInAllComponents(%q, %q)"):format(unpack(case))), case[3])
    end
end

function Tests.testThePresentZone()
    local expression = "Date.timeZoneInIso8601Format(), Date.timeZoneAdjustmentInSeconds()"
    Check.equal(evaluate("TZ=UTC", expression), "+00:00|0|false")
    Check.equal(evaluate("TZ=XXX3:30", expression), "-03:30|-12600|false")
    -- Daylight saving all year round is what the zone says it is.
    Check.equal(evaluate("TZ=XXX-1YYY,0/0,J365/25", expression), "+02:00|7200|true")
end

for _, zone in ipairs { "America/New_York", "Australia/Lord_Howe", "America/St_Johns" } do
    Tests["testLocalTimesAgreeWithPythonIn" .. zone:match("/(.*)"):gsub("_", "")] = function()
        Check.output("env", "TZ=" .. zone, os.getenv("QFHOST"), "CompareZone.lua")
    end
end

function Tests.testEnglish()
    local expressions, texts = {}, {}
    for expression, text in pairs {
        ["Date.formatDateTime(2018, 11, 29)"] = "11/29/2018, 12:00:00 AM",
        ["Date.formatDateTime(2018, 11, 29, 13, 5, 6, 'medium', 'short')"] = "Nov 29, 2018, 1:05 PM",
        ["Date.formatDateTime(2018, 11, 29, 25, 0, 0, 'full')"] = "Thursday, November 29, 2018",
        ["Date.politeDate(2018, 11, 29), Date.politeDate(2018, 11, 29, 10, 0, 0, 'short')"] =
            "November 29, 2018|11/29/2018 10:00:00 AM",
        ["Date.politeDate(2018, 13, 29, nil, nil, nil, 'none', 'short')"] = "12:00 AM",
        ["Date.formatDateComponent(2018, 11, 29, 12, 0, 0, 'ampm', true), Date.formatDateComponent(0, 0, 0, 7, 0, 0, 'hour')"] =
            "P|07",
        ["Date.dateFormatString('full'), Date.dateFormatString('medium', 'none')"] =
            "dddd, MMMM d, yyyy, h:mm:ss tt|MMM d, yyyy",
        -- The picture keeps the seconds that the short time style leaves out of a text.
        ["Date.dateFormatString('long', 'short'), Date.formatDateTime(2018, 11, 29, 13, 5, 6, 'long', 'short')"] =
            "MMMM d, yyyy, h:mm:ss tt|November 29, 2018, 1:05 PM",
    } do
        table.insert(expressions, expression)
        table.insert(texts, text)
    end
    Check.equal(evaluate("LC_ALL=C.UTF-8", table.concat(expressions, ", ")), table.concat(texts, "|"))
end

function Tests.testOtherLocales()
    local expression = "Date.formatDateTime(2018, 11, 29, 13, 5, 6, 'long'), Date.formatDateComponent(2018, 11, 29, 0, 0, 0, 'month')"
    checkLocales(expression, {
        de_DE = "29. November 2018, 13:05:06|November",
        es_ES = "29 de noviembre de 2018, 13:05:06|noviembre",
        ru_RU = "29 ноября 2018 г., 13:05:06|ноябрь",
        ja_JP = "2018年11月29日, 13:05:06|11月",
    })
end

function Tests.testScriptModifiers()
    local expression = "Date.formatDateComponent(2018, 11, 29, 0, 0, 0, 'month'), Date.formatDateComponent(2018, 11, 29, 0, 0, 0, 'day')"
    checkLocales(expression, {
        sr_RS = "новембар|четвртак",
        ["sr_RS.UTF-8@latin"] = "novembar|četvrtak",
        uz_UZ = "Noyabr|payshanba",
        ["uz_UZ.UTF-8@cyrillic"] = "ноябр|пайшанба",
    })
end

function Tests.testTheWeekdayLeavesWithWhatJoinsItInAnyScript()
    local expression = "Date.formatDateTime(2018, 11, 29, 14, 5, 9, 'long', 'none'), Date.dateFormatString('long', 'none')"
    checkLocales(expression, {
        en_US = "November 29, 2018|MMMM d, yyyy",
        de_DE = "29. November 2018|d. MMMM yyyy",
        ar_EG = "29 نوفمبر 2018|d MMMM yyyy",
        my_MM = "2018၊ နိုဝင်ဘာ 29|yyyy၊ MMMM d",
        -- A word between the weekday and the next field goes with the weekday, at either end of the date.
        th_TH = "29 พฤศจิกายน ค.ศ. 2018|d MMMM gg yyyy",
        lo_LA = "29 ພະຈິກ ຄ.ສ. 2018|d MMMM gg yyyy",
        mn_MN = "2018 оны арван нэгдүгээр сарын 29|yyyy 'оны' MMMM'ын' d",
        -- Unless the date sets that word before its other fields too.
        ps_AF = "د 2018 د نومبر 29|د yyyy د MMMM d",
    })
end

function Tests.testFormattingErrors()
    for _, format in ipairs { Date.formatDateTime, Date.politeDate } do
        Check.raises("GetDateFormatEx returned error", format, 2018, 2, 30, 10)
        Check.raises("GetDateFormatEx returned error", format, 67551, 1, 1)
        Check.raises("Unrecognized style parameter", format, 2018, 1, 1, 0, 0, 0, "tiny")
        Check.raises("Missing required arguments.Expected: year, month and day", format, 2018, 1)
    end
    Check.raises("GetDateFormatEx returned error", Date.politeDate, 2018, 1, 1, 0, 0, 0, "none", "none")
    Check.equal(Date.formatDateComponent(2018, 13, 1, 0, 0, 0, "month"), "")
end

return Tests
