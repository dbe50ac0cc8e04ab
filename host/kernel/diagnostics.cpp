/*
 * Turns messages and Lua values into text, which it either raises as an error or writes to stderr.
 * The printing functions build their whole text first and pass it to `printLine`, and `describe`
 * renders single values for the argument printer and the stack dump. Errors leave as Lua errors
 * where a state is at hand, and as C++ exceptions otherwise.
 */
#include <cstdarg>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "guarded.h"
#include "hx/lua_support.h"

namespace {

constexpr int kLongestTraceback = 40;

// Formats twice: once to measure, once to write. The first pass uses up its argument list, hence
// the copy. If measuring fails, the result is an empty string.
std::string formatted(const char* format, va_list arguments) {
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminator, which lands on the string's own.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

/// One write for the whole text, so that lines of several threads do not mix.
void printLine(std::string text) {
    if (!text.ends_with('\n')) text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

/// Runs no Lua code, so it is safe while an error is being reported.
std::string describe(lua_State* L, int index) {
    char text[64];
    switch (lua_type(L, index)) {
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        // The explicit length keeps zero bytes inside the string.
        case LUA_TSTRING: return {lua_tostring(L, index), lua_objlen(L, index)};
        // `lua_tostring` would turn the number on the stack into a string in place, so it is
        // formatted here instead.
        case LUA_TNUMBER: std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, index)); return text;
        default: std::snprintf(text, sizeof text, "%s: %p", luaL_typename(L, index), lua_topointer(L, index));
    }
    return text;
}

}  // namespace

void HxLua_errorText(lua_State* L, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    HxLua_throwProgramError(L, text.c_str());
}

void HxLua_throwProgramError(lua_State* L, const char* text) {
    // Lua copies the text, so the caller's string may be destroyed while the error unwinds.
    lua_pushstring(L, text);
    lua_error(L);
    // `lua_error` is declared to return an int but never returns.
    __builtin_unreachable();
}

void HxThrowProgramError(const char* text) {
    throw std::logic_error(text);
}

void HxThrowInsufficientMemory() {
    throw std::bad_alloc();
}

void HxLua_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    printLine(formatted(format, arguments));
    va_end(arguments);
}

void HxLua_dprintf(lua_State*, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    printLine(formatted(format, arguments));
    va_end(arguments);
}

int HxLua_debugPrint_L(lua_State* L) {
    return hx::guarded(L, [L] {
        std::string line;
        for (int index = 1; index <= lua_gettop(L); ++index) {
            // A result of `__tostring` takes the argument's slot, so the stack height stays the
            // number of arguments. Without the metamethod nothing is pushed.
            if (luaL_callmeta(L, index, "__tostring")) lua_replace(L, index);
            if (index > 1) line += '\t';
            line += describe(L, index);
        }
        // The newline is added here because `printLine` adds none to a text that already ends in
        // one. An argument that ends in a newline is thus followed by an empty line.
        printLine(line + '\n');
        return 0;
    });
}

void HxLua_dumpStack(lua_State* L, const char* label) {
    constexpr size_t kLongestValue = 200;
    std::string text = std::string(label ? label : "") + "\nstack:";
    // Goes from the top of the stack down and changes nothing on it.
    for (int index = lua_gettop(L); index > 0; --index) {
        text += "\n\t" + std::to_string(index) + ") " + describe(L, index).substr(0, kLongestValue);
    }
    printLine(text);
}

void HxLua_dumpTraceback(lua_State* L, const char* label) {
    HxLua_dumpTracebackSkippingLevels(L, label, 0);
}

void HxLua_dumpTracebackSkippingLevels(lua_State* L, const char* label, int levels) {
    std::string text = std::string(label ? label : "") + "\nstack traceback:";
    lua_Debug frame;
    // `levels` is both the first level to show and the running one; level 0 is the running
    // function. A negative value prints just the heading, and `lua_getstack` gives 0 past the
    // outermost call.
    for (int shown = 0; levels >= 0 && shown < kLongestTraceback && lua_getstack(L, levels, &frame);
         ++shown, ++levels) {
        lua_getinfo(L, "Snl", &frame);
        text += std::string("\n\t") + frame.short_src;
        // C functions have no current line, and Lua reports -1 for them.
        if (frame.currentline > 0) text += ":" + std::to_string(frame.currentline);
        if (frame.name) text += std::string(": in function '") + frame.name + "'";
    }
    printLine(text);
}
