-- A worker that answers each request with the value that it brought.

require("QFCurrentThread").registerRequestDispatchHandler(function(work, _, selector, value)
    work:send("done", selector, value)
    work:close()
end)

return { initMessageProcessor = function() end }
