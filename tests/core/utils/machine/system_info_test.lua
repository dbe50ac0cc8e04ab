-- Runs in network and mount namespaces of its own.

local Check = require "Check"
local Device = require "QFDeviceInfoImp"
local Platform = require "QFPlatformInfoImp"
local Tests = {}

function Tests.testTheProcessAndTheComputer()
    Check.equal(
        { Device.deviceName(), Device.userName(), Device.numCPUs(), Platform.getProcessID(), Platform.getAppName() },
        { Check.output("uname", "-n"), Check.output("id", "-un"), tonumber(Check.output("getconf", "_NPROCESSORS_ONLN")),
            tonumber(Check.readFile("/proc/self/stat"):match("%d+")), "qfhost" })
    Check.raises("cpuType is not yet implemented", Device.cpuType)
    Check.raises("QFAppMemoryUsage.startPolling_L() not supported on Windows", require("QFAppMemoryUsage").startPolling)
end

function Tests.testTheDeviceIdIsThatOfTheFirstAdapterRealOnesFirst()
    Check.output("mount", "-t", "tmpfs", "none", "/sys/class/net")
    Check.equal(Device.macAddress(), nil)
    Check.output("sh", "-c",
        "ip link add late index 90 address 02:00:00:00:00:0b type veth peer name early index 80 address 02:00:00:00:00:0a")
    Check.equal(Device.uniqueDeviceId(), "02:00:00:00:00:0a:00:00")
    Check.output("mkdir", "-p", "/sys/class/net/late/device")
    Check.equal(Device.uniqueVendorIdentifier(), "02:00:00:00:00:0b:00:00")
end

function Tests.testPower()
    local function supply(name, properties)
        local folder = "/sys/class/power_supply/" .. name
        Check.output("mkdir", "-p", folder)
        for key, value in pairs(properties) do Check.writeFile(folder .. "/" .. key, value .. "\n") end
        return { Platform.hasACPower(), Platform.hasBatteryPower() }
    end
    Check.output("mount", "-t", "tmpfs", "none", "/sys/class")
    Check.equal(supply("mouse", { type = "Battery", scope = "Device", status = "Discharging" }), { true, false })
    Check.equal(supply("BAT0", { type = "Battery", status = "Discharging" }), { false, true })
    Check.equal(supply("AC", { type = "Mains", online = 0 }), { false, true })
    Check.equal(supply("usb", { type = "USB", online = 1 }), { true, true })
    Check.output("umount", "/sys/class")
end

function Tests.testLocales(t)
    local script = Check.writeFile(Check.tempFolder(t) .. "/script.lua", [[
        local Locale = require "QFLocalizationUtilsImp"
        print(Locale.getLocaleId(), Locale.getLanguageCode(), Locale.getRegionCode(), Locale.useMetric())]])
    for locale, expected in pairs {
        ["C.UTF-8"] = "en-US\ten\tUS\tfalse",
        ["fil_PH.UTF-8"] = "fil-PH\tfil\tPH\ttrue",
        ["de_DE@euro"] = "de-DE\tde\tDE\ttrue",
        ["sr_RS.UTF-8@latin"] = "sr-Latn-RS\tsr\tRS\ttrue",
        ["ks_IN@devanagari"] = "ks-Deva-IN\tks\tIN\ttrue",
        zh_Hans_CN = "zh-Hans-CN\tzh\tCN\ttrue",
        en_GB = "en-GB\ten\tGB\ttrue",
        eo = "eo\teo\t\ttrue",
    } do
        Check.equal(Check.output("env", "LC_ALL=" .. locale, os.getenv("QFHOST"), script), expected)
    end
end

return Tests
