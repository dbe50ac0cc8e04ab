-- This host keeps no account of storage, so it needs no tables for that.
return { schema = {} }
