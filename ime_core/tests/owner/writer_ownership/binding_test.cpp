/*
 * Pins the text form of the ownership record and the strictness of its reader. The tests encode
 * clean and pending bindings, compare the bytes, parse them back, and then parse texts edited away
 * from that form. Writer names are built from an installation and a tag, and the reader ties the
 * name to the installation stated in the same record. The last tests cover the hash that
 * identifies a model's scope and the helper that demands an exact set of keys.
 */
#include "owner/writer_ownership/binding.h"

#include <gtest/gtest.h>

#include "owner/owner_fixture.h"
#include "owner/writer_ownership/actor_rows.h"
#include "text/json/json_parse.h"

namespace ime::writer_ownership {
namespace {

Bytes32 filled(std::uint8_t byte) {
  Bytes32 bytes;
  bytes.fill(byte);
  return bytes;
}

// Needed for bytes whose two hex digits differ: 0x0f repeats as "0f", which the string constructor
// for one repeated character cannot build.
std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const Bytes32 kInstallation = filled(0x11);
const std::string kWriter = writer_identity(kInstallation, filled(0xab));

TEST(Binding, EncodesTheRecordByteForByte) {
  const Binding clean{Binding::Clean{{kWriter, filled(0x22)}}, kInstallation, filled(0x33)};
  EXPECT_EQ(clean.encode(), "{\"v\":1,\"installation\":\"" + std::string(64, '1') + "\",\"scope\":\"" +
                                std::string(64, '3') +
                                "\",\"phase\":{\"kind\":\"clean\",\"checkpoint\":{\"writer\":\"" + kWriter +
                                "\",\"image\":\"" + std::string(64, '2') + "\"}}}");
  // The image before the write is absent, as for a first write with no model file yet, and must be
  // encoded as null rather than left out.
  const Binding pending{Binding::Pending{{kWriter, std::nullopt}, {kWriter, filled(0x0f)}}, kInstallation,
                        filled(0x33)};
  EXPECT_EQ(pending.encode(), "{\"v\":1,\"installation\":\"" + std::string(64, '1') + "\",\"scope\":\"" +
                                  std::string(64, '3') +
                                  "\",\"phase\":{\"kind\":\"pending\",\"before\":{\"writer\":\"" + kWriter +
                                  "\",\"image\":null},\"after\":{\"writer\":\"" + kWriter +
                                  "\",\"image\":\"" + repeated("0f", 32) + "\"}}}");
  // Three characters of "w1:", 64 digits of the installation, one colon and 64 digits of the tag
  // make 132.
  EXPECT_EQ(kWriter.size(), 132u);
  EXPECT_EQ(Binding::parse(clean.encode()), clean);
  EXPECT_EQ(Binding::parse(pending.encode()), pending);
}

TEST(Binding, ReadsMembersInAnyOrderAndNullImages) {
  // The members stand in another order than encode writes them, and the version is 1.0, which has
  // to count as the number 1.
  const std::string text = "{\"phase\":{\"checkpoint\":{\"image\":null,\"writer\":\"" + kWriter +
                           "\"},\"kind\":\"clean\"},\"scope\":\"" + std::string(64, '3') +
                           "\",\"v\":1.0,"
                           "\"installation\":\"" +
                           std::string(64, '1') + "\"}";
  const auto parsed = Binding::parse(text);
  ASSERT_TRUE(parsed);
  const auto& clean = std::get<Binding::Clean>(parsed->phase);
  EXPECT_EQ(clean.checkpoint.writer, kWriter);
  EXPECT_FALSE(clean.checkpoint.image);  // a missing model file
}

TEST(Binding, AnythingOffTheFormatIsNoRecord) {
  const std::string good =
      Binding{Binding::Clean{{kWriter, filled(0x22)}}, kInstallation, filled(0x33)}.encode();
  // Replaces the first place where `from` occurs. `from` must occur in the good text, because
  // replace throws std::out_of_range when find gives npos.
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Well formed and with the same tag as kWriter, so the mismatch with the record's installation
  // is what gets it refused.
  const std::string other_writer = writer_identity(filled(0x44), filled(0xab));
  struct Case {
    const char* name;
    std::string text;
  };
  // The digits chosen for each member make the edits hit the right place: 64 threes occur in the
  // scope alone and 64 twos in the image. Cutting kWriter to 131 characters leaves a tag of 63
  // digits.
  const Case cases[] = {
      {"extra key", edited("{\"v\":1,", "{\"v\":1,\"x\":0,")},
      {"missing key", edited("\"v\":1,", "")},
      {"version 2", edited("\"v\":1", "\"v\":2")},
      {"version as text", edited("\"v\":1", "\"v\":\"1\"")},
      {"upper-case digit", edited(std::string(64, '3'), "A" + std::string(63, '3'))},
      {"short scope", edited(std::string(64, '3'), std::string(62, '3'))},
      {"writer of another installation", edited(kWriter, other_writer)},
      {"writer with short tag", edited(kWriter, kWriter.substr(0, 131))},
      {"writer of another version", edited("\"w1:", "\"w2:")},
      {"unknown phase", edited("\"kind\":\"clean\"", "\"kind\":\"dirty\"")},
      {"clean with extra key", edited("\"kind\":\"clean\",", "\"kind\":\"clean\",\"after\":null,")},
      {"image as number", edited("\"image\":\"" + std::string(64, '2') + "\"", "\"image\":2")},
      {"checkpoint without image", edited(",\"image\":\"" + std::string(64, '2') + "\"", "")},
      {"trailing bytes", good + "x"},
      {"array", "[" + good + "]"},
      {"not UTF-8", edited("\"v\":1", "\"v\":1,\"\xff\":1")},
      {"empty", ""},
  };
  // Without this check the refusals below would prove nothing, since a reader that refuses every
  // text would pass them.
  ASSERT_TRUE(Binding::parse(good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Binding::parse(c.text));
  }
}

TEST(Binding, MintedWritersRoundTrip) {
  testing::OwnerFolder folder;
  const user_model::UserModel model = folder.model();
  for (int i = 0; i < 20; ++i) {
    const auto writer = mint_writer(folder.installation(), model);
    ASSERT_TRUE(writer.ok());
    const Binding binding{
        Binding::Pending{{*writer, std::nullopt}, {*writer, filled(static_cast<std::uint8_t>(i))}},
        folder.installation().id, filled(0x01)};
    EXPECT_EQ(Binding::parse(binding.encode()), binding);
  }
}

TEST(ModelScope, HashesPathLengthPathAndLanguage) {
  const std::string path = "/home/u/en_user.json";
  std::string bytes(8, '\0');
  // The length goes in front as eight bytes, lowest first. This path has 20 characters, so the
  // first byte is 20 and the other seven stay zero.
  bytes[0] = static_cast<char>(path.size());
  EXPECT_EQ(model_scope(path, "en"), sha256(bytes + path + "en"));
  EXPECT_NE(model_scope(path, "en"), model_scope(path, "mn"));
  EXPECT_NE(model_scope(path, "en"), model_scope("/home/u/mn_user.json", "en"));
}

TEST(ObjectExact, WantsExactlyTheKeys) {
  const auto value = json::parse("{\"a\":1,\"b\":2}");
  ASSERT_TRUE(value);
  EXPECT_NE(object_exact(*value, {"b", "a"}), nullptr);
  EXPECT_EQ(object_exact(*value, {"a"}), nullptr);
  EXPECT_EQ(object_exact(*value, {"a", "b", "c"}), nullptr);
  // Two keys are wanted and two are present, so a comparison of counts would pass; the names have
  // to match as well.
  EXPECT_EQ(object_exact(*value, {"a", "c"}), nullptr);
  // A value that is no object gives null even when no keys are asked for.
  EXPECT_EQ(object_exact(json::Value::number(1), {}), nullptr);
}

}  // namespace
}  // namespace ime::writer_ownership
