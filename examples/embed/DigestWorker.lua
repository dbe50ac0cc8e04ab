-- Answers with the digest of a text; the selector names the algorithm.

require("QFCurrentThread").registerRequestDispatchHandler(function(request, _, algorithm, text)
    local data = require("KSDataImp").make(text)
    local digest = data:digest(algorithm)
    data:close()
    request:send("done", algorithm, digest)
end)
