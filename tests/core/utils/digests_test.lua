local Check = require "Check"
local Digests = require "QFDigestImpl"
local Tests = {}

local function openssl(name, path, ...)
    return Check.output("sh", "-c", 'openssl dgst -r "$@" <"$0"', path, "-" .. name, ...):match("^%x+")
end

function Tests.testEveryAlgorithmAgreesWithOpensslAndStartsAfresh(t)
    local path = Check.writeFile(Check.tempFolder(t) .. "/message", "ab\0c")
    for _, name in ipairs { "MD5", "SHA1", "SHA256", "SHA384", "SHA512" } do
        for object, expected in pairs {
            [Digests[name].init()] = openssl(name, path),
            [Digests.HMAC.init(name, "k\0y")] = openssl(name, path, "-mac", "HMAC", "-macopt", "hexkey:6b0079"),
        } do
            local hex, raw = object:update("ab"):update("\0c"):digest()
            Check.equal({ hex, #raw }, { expected, #expected / 2 }, name)
            Check.equal(object:update("ab\0c"):digest(), expected, name)
            Check.equal(object:update("discarded"):reset():update("ab\0c"):digest(), expected, name)
        end
    end
    Check.equal(Digests.HMAC.init("MD5", ""):digest(), "74e6f7298a9c2d168935f58c001bad88")
end

function Tests.testMisuseRaises()
    local md5 = Digests.MD5.init()
    for _, method in ipairs { "update", "digest", "reset" } do
        Check.raises("bad argument #1", md5[method], Digests.SHA512.init(), "a")
        Check.raises("bad argument #1", md5[method], io.stdout, "a")
    end
    Check.raises("bad argument #2", md5.update, md5, {})
    Check.raises("bad algorithm or key", Digests.HMAC.init, "HMAC", "key")
    Check.raises("bad algorithm or key", Digests.HMAC.init, "MD5")
    getmetatable(md5).__gc(md5)
    Check.raises("collected", md5.digest, md5:update("a"))
end

return Tests
