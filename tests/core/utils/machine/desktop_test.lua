-- The trash, the credential store and sleep prevention. Runs in a desktop session of its own.

local Check = require "Check"
local Files = require "QFFileUtilsImp"
local Insomnia = require "QFInsomniaImp"
local Keychain = require "KSKeychainManager"
local Tests = {}

local home = os.getenv("HOME")

function Tests.testOnlyAFolderGoesToTheTrash()
    local trash = home .. "/.local/share/Trash"
    Check.output("sh", "-ec", "cd; mkdir -p 'deep/my album' deep/inner 'my album' other; ln -s deep/inner link")
    Check.writeFile(home .. "/deep/my album/a", "pixels")
    Files.delete(Check.writeFile(home .. "/file", ""), false)
    Files.delete(home .. "\\link\\..\\my album\\", false)

    Check.equal(Check.output("ls", trash .. "/files"), "my album")
    Check.equal(Check.readFile(trash .. "/files/my album/a"), "pixels")
    Check.contains(Check.readFile(trash .. "/info/my album.trashinfo"), "/home/deep/my%20album\n")
    Check.equal({ Files.exists(home .. "/deep/my album"), Files.exists(home .. "/my album") }, { false, "directory" })

    Files.delete(trash)
    Check.writeFile(trash, "in the way")
    Check.raises("Unable to delete file.", Files.delete, home .. "/other", false)
    Check.equal(Files.exists(home .. "/other"), "directory")
end

local function busCall(destination, ...)
    return Check.output("dbus-send", "--session", "--print-reply", "--dest=" .. destination, ...)
end

local function keyringIsUp()
    local answer = busCall("org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets")
    return answer:find("boolean true") ~= nil
end

--- Gives the function that stops it.
local function startKeyring()
    local id = Check.output("sh", "-c",
        "printf throw-away | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 & echo $!")
    Check.eventually(keyringIsUp)
    return function()
        Check.output("sh", "-c", "kill " .. id)
        Check.eventually(function() return not keyringIsUp() and not Files.exists(os.getenv("XDG_RUNTIME_DIR") .. "/keyring/control") end)
    end
end

Tests.testCredentialsSurviveARestartOfTheKeyring = Check.async(function()
    Check.raises("Failed to write to keychain. Error: 111", Keychain.write, "token", "a")
    Check.raises("Failed to delete from keychain. Error: 111", Keychain.delete, "token")
    Check.equal(Keychain.read("token"), nil)

    local stop = startKeyring()
    local secret = "a telltale secret\0\255"
    Keychain.write("token", "replaced")
    Keychain.write("token", secret)
    Keychain.write("cleared", nil)
    Keychain.write("not\255utf8", 12)
    Keychain.write("gone", "a")
    Keychain.delete("gone", "ignored")
    Keychain.delete("gone")
    stop()
    Check.equal(Check.pack(Check.run("grep", "-rla", "telltale", home)), Check.pack("", 1))

    stop = startKeyring()
    Check.equal({ Keychain.read("token"), Keychain.read("cleared"), Keychain.read("not\255utf8"), Keychain.read("gone") },
        { secret, "", "12" })
    local service = { "org.freedesktop.secrets", "/org/freedesktop/secrets" }
    Check.contains(busCall(service[1], service[2], "org.freedesktop.Secret.Service.SearchItems",
        "dict:string:string:target,Vexor Corvantis ZQ: token,user,token"), "object path")

    busCall(service[1], service[2], "org.freedesktop.Secret.Service.Lock", "array:objpath:" .. service[2] .. "/collection/login")
    Check.raises("Failed to delete from keychain. Error: ", Keychain.delete, "token")
    stop()
end)

function Tests.testKeychainArgumentCounts()
    Check.raises("Invalid Number of Arguments", Keychain.write, "a")
    Check.raises("Invalid Number of Arguments", Keychain.read, "a", "b")
    Check.raises("Invalid Number of Arguments", Keychain.delete)
end

function Tests.testSleepIsPreventedUntilTheRequestChanges(t)
    Insomnia.preventSystemSleep() -- nobody listens yet
    local manager = io.popen('exec "$LOGIN_MANAGER"')
    local id = manager:read():match("^ready (%d+)$")
    t:attachOwned { close = function()
        Check.output("sh", "-c", "kill " .. id)
        manager:close()
    end }

    Insomnia.preventSystemSleep()
    Check.equal(manager:read(), "block sleep for qfhost")
    Insomnia.preventSystemSleep(1)
    Check.equal({ manager:read(), manager:read() }, { "block sleep:idle for qfhost", "released sleep" })
    Insomnia.preventSystemSleep(-1)
    Check.equal(manager:read(), "released sleep:idle")
end

return Tests
