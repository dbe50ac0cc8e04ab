// What only native callers reach of KSData, base64, the digest table and folder objects.

#include <gtest/gtest.h>

#include <cstring>

#include "core/lua/ks_data.h"
#include "core/utils/folder_object.h"
#include "core/utils/modules.h"
#include "platform/file.h"
#include "quendal/digests.h"
#include "quendal/files.h"
#include "quendal/text.h"
#include "support/lua_state.h"
#include "support/temporary_folder.h"

namespace qf {
namespace {

// The clone at index 2 shares its bytes with the object at index 1, as the equal pointers show.
// Closing index 1 gives up that object's hold only, so "hello" can still be read through the
// clone.
TEST(KSData, ACloneOutlivesItsSourceAndAClosedObjectIsNoData) {
    const test::LuaState L;
    std::memcpy(KSData_pushMutableData(L, 5), "hello", 5);
    ASSERT_EQ(KSData_pushClone(L, -1), 1);
    EXPECT_EQ(KSData_toQFMData(L, 1), KSData_toQFMData(L, 2));
    KSData_close(L, 1);

    // The last dot is a guard: with a limit of 3 the copy gives "hel." and leaves the fourth byte
    // alone.
    char start[] = "....";
    EXPECT_EQ(KSData_copyTo(L, 2, start, 3), 3U);
    EXPECT_STREQ(start, "hel.");
    EXPECT_EQ(KSData_copyTo(L, 2, nullptr, 3), 0U);

    // Both outputs start with values that a refusal must leave as they are, so the closed object
    // can't pass as an empty one.
    const void* bytes = start;
    size_t length = 9;
    EXPECT_FALSE(KSData_isData_extended(L, 1, &bytes, &length));
    EXPECT_TRUE(bytes == start && length == 9);
    EXPECT_TRUE(KSData_isData_extended(L, 2, &bytes, &length));
    EXPECT_EQ(asText(asBytes(bytes, length)), "hello");
}

// The path stays the sole stack entry through every failure. Most failures return 0 or a null
// pointer, but a null source for a reference raises a Lua error instead.
TEST(KSData, AFailedPushLeavesTheStackAlone) {
    const test::LuaState L;
    lua_pushstring(L, "/no/such/file");
    EXPECT_EQ(KSData_pushClone(L, 1), 0);
    EXPECT_EQ(KSData_pushMemoryMappedContentsOfFileWithPathAtIndex(L, 1), 0);
    EXPECT_EQ(KSData_pushReferenceToMessagingData(L, nullptr), 0);
    EXPECT_EQ(KSData_pushMutableData(L, SIZE_MAX / 2), nullptr);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(L.errorOf([&] { KSData_pushReferenceToData(L, nullptr, 0); }),
              "Can not create a data object from a NULL pointer");
}

// The last argument of the class's copy function chooses: 0 shares the reference and leaves the
// source set, 1 takes it and leaves the source null. The move has to come second, or there would
// be nothing left to copy.
TEST(KSData, TheClassCopiesOrMovesItsReference) {
    const Ref<Data> data = adoptRef(KSDataImp_createByCopying("abc", 3));
    Ref<Data> source = data, copied, moved;
    getKSData_imp_ClassDesc()->copy(&copied, &source, sizeof source, 0);
    getKSData_imp_ClassDesc()->copy(&moved, &source, sizeof source, 1);
    EXPECT_TRUE(!source && copied == data && moved == data);
}

// Lengths returned leave out the terminator: "ab" gives the 4 characters "YWI=", which decode to 2
// bytes again. Text lengths 0 and 3 give 0 and no buffer. Both kinds of buffer belong to the
// caller, who returns them with releaseBase64.
TEST(Base64, TheCallerGetsABufferOnlyForAGoodLength) {
    char* text = nullptr;
    ASSERT_EQ(encodeBase64(asBytes("ab").data(), 2, &text), 4U);
    EXPECT_STREQ(text, "YWI=");
    uint8_t* bytes = nullptr;
    EXPECT_EQ(decodeBase64(text, 0, &bytes) + decodeBase64(text, 3, &bytes), 0U);
    EXPECT_EQ(bytes, nullptr);
    ASSERT_EQ(decodeBase64(text, 4, &bytes), 2U);
    EXPECT_EQ(asText({bytes, 2}), "ab");
    releaseBase64(text);
    releaseBase64(bytes);
}

TEST(DigestTable, ARowRunsInTheCallersBlock) {
    const QFDigestFuncInfo* row = nullptr;
    QFDigest_getDigestFuncInfo("MD5", &row);
    ASSERT_TRUE(row && row->ctxSize <= 92 && row->digestLength == 16);
    // The block starts one byte into the array, so 92 of the 93 bytes remain, just the bound
    // asserted for ctxSize.
    uint8_t unaligned[93];
    uint8_t digest[16];
    void* block = unaligned + 1;
    ASSERT_TRUE(row->init(block) && row->update(block, "abc", 3) && row->final(digest, block));
    EXPECT_EQ(toHex(digest), "900150983cd24fb0d6963f7d28e17f72");
    row->cleanup(block);
    // A second cleanup of the same block must do no harm.
    row->cleanup(block);

    // Names are matched by case, and a miss sets the row to null instead of leaving the MD5 row in
    // it.
    QFDigest_getDigestFuncInfo("md5", &row);
    EXPECT_EQ(row, nullptr);
}

TEST(FolderObject, IsRecognisedCopiesFilesAndIsNoTargetForAMove) {
    using Slot = uint32_t (*)(void*);
    static constexpr Slot kIgnore = [](void*) { return 1U; };
    static constexpr Slot kSlots[] = {nullptr, kIgnore, kIgnore};
    const Slot* object = kSlots;
    const test::TemporaryFolder temporary;
    ASSERT_FALSE(platform::saveFile(temporary / "a", "pixels"));

    const test::LuaState L;
    lua_pushstring(L, "ReplaceExisting");
    qflrco_pushRCObjectProxy(L, &QFFolder, &object, nullptr);
    // The last argument is the answer for a value that names no option: the string gives 1, the
    // proxy at index 2 falls back to -1.
    EXPECT_EQ(QFFolderWin_optCollisionOption_L(L, 1, -1), 1);
    EXPECT_EQ(QFFolderWin_optCollisionOption_L(L, 2, -1), -1);
    EXPECT_FALSE(QFFolderWin_isNativeFolder_L(L, 1));
    EXPECT_TRUE(QFFolderWin_isNativeFolder_L(L, 2));

    // The proxy is still on top here, so it must get its global name before the module is opened.
    lua_setglobal(L, "folder");
    openQFFileUtilsImp_L(L);
    lua_setglobal(L, "files");
    lua::push(L, temporary / "");
    lua_setglobal(L, "here");
    EXPECT_TRUE(L.run(R"(
        folder.copyFile(here .. "a", here .. "b")
        assert(files.getFileContents(here .. "b") == "pixels")
        assert(select(2, pcall(folder.copyFile, here .. "none", here .. "b")) == "Unable to copy file.")
        assert(select(2, pcall(files.move, here .. "a", folder)) == "Unable to move file.")
    )"));
}

}  // namespace
}  // namespace qf
