// Owners for the objects of GLib.

#pragma once

#include <gio/gio.h>

#include <memory>

namespace qf::platform {

template <auto release>
struct GlibRelease {
    void operator()(auto* object) const { release(object); }
};

template <class T, auto release = g_object_unref>
using GlibHandle = std::unique_ptr<T, GlibRelease<release>>;

}  // namespace qf::platform
