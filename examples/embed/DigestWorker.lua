-- Answers with the digest of a text; the selector names the algorithm.

require("QFCurrentThread").registerRequestDispatchHandler(function(request, _, algorithm, text)
    request:send("done", algorithm, (require("KSDataImp").make(text):digest(algorithm)))
end)
