/*
 * Sorts the exception being handled by throwing it again and catching it by type, then describes
 * it to Lua. It works only inside a catch block, since a bare `throw` with nothing to handle ends
 * the program.
 */
#include "imaging/xmp_failure.h"

#include <new>

#include "core/lua/binding/values.h"
#include "xmp/core/error.h"

namespace qf::imaging {
namespace {

// The codes are unsigned: 4294967295 is what the cast in `pushXmpFailure` makes of an id of -1.
// The empty row ends the table.
constexpr HxNamedInteger kErrorCodeRows[] = {
    {"NoError", 4294967295},
    {"Unknown", 0},
    {"TBD", 1},
    {"Unavailable", 2},
    {"BadObject", 3},
    {"BadParam", 4},
    {"BadValue", 5},
    {"AssertFailure", 6},
    {"EnforceFailure", 7},
    {"Unimplemented", 8},
    {"InternalFailure", 9},
    {"Deprecated", 10},
    {"ExternalFailure", 11},
    {"UserAbort", 12},
    {"StdException", 13},
    {"UnknownException", 14},
    {"NoMemory", 15},
    {"ProgressAbort", 16},
    {"BadSchema", 101},
    {"BadXPath", 102},
    {"BadOptions", 103},
    {"BadIndex", 104},
    {"BadIterPosition", 105},
    {"BadParse", 106},
    {"BadSerialize", 107},
    {"BadFileFormat", 108},
    {"NoFileHandler", 109},
    {"TooLargeForJPEG", 110},
    {"BadXML", 201},
    {"BadRDF", 202},
    {"BadXMP", 203},
    {"EmptyIterator", 204},
    {"BadUnicode", 205},
    {"BadTIFF", 206},
    {"BadJPEG", 207},
    {"BadQRM", 208},
    {"BadQRMX", 209},
    {"BadIPTC", 210},
    {"BadMPEG", 211},
    {},
};
constexpr HxNamedIntegerTable kErrorCodes = {"XMP Error Codes", kErrorCodeRows};

const char* detailsOf(const std::exception& failure) {
    // An empty text would leave the message ending in a bare colon.
    return *failure.what() ? failure.what() : "< no details >";
}

}  // namespace

int pushXmpFailure(lua_State* L, const char* operation) {
    try {
        // The handlers are tried in order, so the types derived from `std::exception` must stand
        // before it or they would be reported as plain errors.
        throw;
    } catch (const xmp::XMP_Error& failure) {
        lua::push(L, false);
        HxLua_pushNamedInteger(L, static_cast<uint32_t>(failure.id), &kErrorCodes);
        lua_pushfstring(L, "XMP Error in %s: %s", operation, detailsOf(failure));
    } catch (const std::bad_alloc& failure) {
        lua::results(L, false, "NoMemory");
        lua_pushfstring(L, "out of memory in %s: %s", operation, detailsOf(failure));
    } catch (const std::exception& failure) {
        lua::results(L, false, "error");
        lua_pushfstring(L, "std::exception in %s: %s", operation, detailsOf(failure));
    } catch (void*) {
        throw;  // Lua throws its errors as pointers.
    } catch (...) {
        lua::results(L, false, "error");
        lua_pushfstring(L, "unknown error in %s", operation);
    }
    // Lua takes results from the top of the stack, so whatever the failed method had left below
    // these three is dropped.
    return 3;
}

}  // namespace qf::imaging
