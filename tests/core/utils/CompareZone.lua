-- Compares local times in the zone TZ with Python's, in both directions, on the days around a year's two changes.

local Check = require "Check"
local Date = require "KSDateImp"

local rows = Check.output("python3", "-c", [[
import datetime, os, zoneinfo
zone = zoneinfo.ZoneInfo(os.environ["TZ"])
reference = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
day = datetime.timedelta(days=1)
offset = lambda moment: moment.astimezone(zone).utcoffset()
days = [datetime.datetime(2021, 1, 1, tzinfo=datetime.timezone.utc) + day * n for n in range(365)]
for change in [start for start in days if offset(start) != offset(start + day)]:
    for step in range(-48, 2 * 48):
        moment = change + datetime.timedelta(minutes=30 * step)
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
Check.equal(count, 2 * 3 * 48)
