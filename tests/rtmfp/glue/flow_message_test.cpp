/*
 * Checks how a flow message is framed and taken apart: a length field of five bytes, JSON of that
 * length, then the payload. One test compares framed bytes, and two feed handmade bytes to the
 * parser and look at the fields and the error text that come back.
 */
#include "rtmfp/glue/flow_message.h"

#include <gtest/gtest.h>

namespace qf::rtmfp {
namespace {

using namespace std::string_literals;

const std::string kGuid(32, 'g');
/// 0x34 bytes.
const std::string kJson = R"({"_qfrtmfp_guid":")" + kGuid + R"("})";

TEST(FlowMessage, TheLengthIsLeftAlignedHexadecimal) {
    const std::pair<size_t, std::string> kCases[] = {{0, "0\0\0\0\0"s}, {26, "1a\0\0\0"s}, {65535, "ffff\0"s}};
    for (const auto& [length, header] : kCases) {
        const std::string json(length, 'j');
        EXPECT_EQ(asText(*QFRtmfpFlowMessage::frame(json, asBytes("p"))), header + json + "p");
    }
}

TEST(FlowMessage, ReadsTheLengthAsStrtolDoes) {
    // All four give 0x34, or 52, the length of kJson: a leading space, a sign and 0x are taken,
    // and reading stops at the first character that is no digit.
    for (const std::string& header : {"34\0\0\0"s, "0x34\0"s, " +34x"s, "34z\0\0"s}) {
        const std::string bytes = header + kJson + "payload";
        const auto message = QFRtmfpFlowMessage::parse(asBytes(bytes));
        EXPECT_EQ(message.errorMessage, "");
        EXPECT_EQ(message.json, kJson);
        EXPECT_EQ(message.requestGuid, kGuid);
        EXPECT_EQ(asText(message.payload), "payload");
    }
}

TEST(FlowMessage, SaysWhatIsWrong) {
    const std::string badLength(kBadLengthField.message), noGuid(kNoGuid.message);
    // A field of 35 asks for 53 bytes where 52 follow. 31 cuts the JSON inside the GUID, and 36
    // takes in "j" and a zero byte, at which the quoted text ends.
    const struct {
        std::string bytes, error, guid;
    } kCases[] = {
        {"", badLength},
        {"34", badLength + "34"},
        {"0\0\0\0\0p"s, badLength + "0"},
        {"-1\0\0\0p"s, badLength + "-1"},
        {"hello world", badLength + "hell"},
        {"35\0\0\0"s + kJson, badLength + "35"},
        {"34\0\0\0"s + kJson, std::string(kNoPayload.message), kGuid},
        {"31\0\0\0"s + kJson, noGuid + kJson.substr(0, 0x31)},
        {"36\0\0\0j\0"s + kJson + "p", noGuid + "j"},
    };
    for (const auto& [bytes, error, guid] : kCases) {
        const auto message = QFRtmfpFlowMessage::parse(asBytes(bytes));
        EXPECT_EQ(message.errorMessage, error);
        EXPECT_EQ(message.requestGuid, guid);
    }
}

}  // namespace
}  // namespace qf::rtmfp
