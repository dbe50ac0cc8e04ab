-- Compares local times in the zone TZ with Python's, in both directions, through the spring and autumn of a year.

local Check = require "Check"
local Date = require "KSDateImp"

local rows = Check.output("python3", "-c", [[
import datetime, os, zoneinfo
zone = zoneinfo.ZoneInfo(os.environ["TZ"])
reference = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
for month in 3, 10:
    for step in range(40 * 48):
        moment = datetime.datetime(2021, month, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(minutes=30 * step)
        print((moment - reference).total_seconds(), moment.astimezone(zone).isoformat()[:19],
              (moment.replace(tzinfo=zone) - reference).total_seconds())
]])

local count = 0
for time, shown, timeOfSameFields in rows:gmatch("(%S+) (%S+) (%S+)") do
    Check.equal(Date.formatDateTimeAsLocal(time), shown)
    Check.equal(("%d-%02d-%02dT%02d:%02d:%02d"):format(Date.decomposeTime(tonumber(time), true)), shown)
    local fields = Date.formatDateTimeAsUTC(time)
    Check.equal(Date.iso8601ToTimeIntervalSinceReference(fields), tonumber(timeOfSameFields), fields)
    count = count + 1
end
Check.equal(count, 2 * 40 * 48)
