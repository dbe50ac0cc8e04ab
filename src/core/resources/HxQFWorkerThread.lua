-- In a host universe, worker threads are the host's message processors.

return require "HxMessageProcessor"
