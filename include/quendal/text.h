/* Base64, the character classes of search text, and conversions between UTF-8 and UTF-16. Safe on any thread. */

#ifndef QUENDAL_TEXT_H
#define QUENDAL_TEXT_H

#include "quendal/export.h"

/** Gives the number of characters, and in `*out` the padded text with a NUL after it; free it with `releaseBase64`. */
QF_API size_t encodeBase64(const uint8_t* bytes, size_t length, char** out);

/**
 * Gives the number of bytes, and in `*out` the bytes; free them with `releaseBase64`. Characters are not validated.
 * Unless `length` is a positive multiple of 4 the result is 0 and `*out` is left alone.
 */
QF_API size_t decodeBase64(const char* text, size_t length, uint8_t** out);

QF_API void releaseBase64(void* buffer);

/** The Lua functions `encodeBase64` and `decodeBase64` of the module KSStringUtilsImp. */
QF_API int encodeBase64_L(struct lua_State* L);
QF_API int decodeBase64_L(struct lua_State* L);

/* Classes of one UTF-16 code unit. */
QF_API bool QFStringUtils_isWhiteSpace(uint16_t unit);
QF_API bool QFStringUtils_isDashlikeChar(uint16_t unit);
QF_API bool QFStringUtils_isCommaCharacter(uint16_t unit);

/** True where search text splits into words. Apostrophes, hyphens, ".", "/" and "_" stay inside a word. */
QF_API bool QFStringUtils_isWordSeparatorForSearchParsing(uint16_t unit);

#ifdef __cplusplus

#include <string>

/** The whole text in the other form. What is ill-formed becomes U+FFFD. */
QF_EXPORT std::string UTF16ToUTF8(const std::u16string& text);
QF_EXPORT std::u16string UTF8ToUTF16(const std::string& text);

/** The string or number at `index`, up to its first NUL. Any other value raises an argument error. */
QF_EXPORT std::u16string QFLuaStringToUTF16String(struct lua_State* L, int index);

/** Pushes the text, up to its first NUL, as UTF-8. */
QF_EXPORT void QFPushUTF16String(struct lua_State* L, std::u16string text);

#endif

#endif
