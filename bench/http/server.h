#pragma once

/// Starts a web server on loopback that costs next to nothing, and gives its port. It discards a request's body and
/// answers "/N" with N zero bytes.
int startServer();
