-- This host resolves no conflicts, so it needs no tables for them.
return { schema = {} }
