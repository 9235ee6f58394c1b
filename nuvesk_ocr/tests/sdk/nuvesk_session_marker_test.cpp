/*
 * Opens and ends sessions over a temporary resource folder, with a fake engine in place, to check
 * how the replacement pack found there becomes a table. WriteReplacementPack puts the pack on
 * disk, Begin points a session at the folder, and the table is then looked up through the session
 * and through the shared data set that counts its users. A last test maps session hardware and
 * mode codes to engine numbers.
 */
#include "sdk/nuvesk_session_marker.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/test_packs.h"
#include "nuvesk_ocr.h"
#include "pack_writer.h"
#include "sdk/fake_ocr_engine.h"
#include "sdk/internal_session.h"
#include "sdk/log_capture.h"
#include "sdk/nuvesk_data_set.h"
#include "sdk/nuvesk_engine_param_transform.h"

namespace nuvesk::ocr {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr const char* kCharacters = "post_charset_replace_ocr_v1";
constexpr const char* kOffsets = "post_charset_replace_ofs_ocr_v1";

// The defaults describe a usable pack, so a test changes just the field it wants to be wrong. The
// name is stored inside the pack and is separate from the file name.
struct ReplacementPack {
  std::string name = "p";
  bool with_offsets = true;
  std::string characters = "characters";
};

void WriteReplacementPack(const fs::path& path, const ReplacementPack& spec) {
  PackWriter writer(spec.name);
  ASSERT_TRUE(writer.add(kCharacters, spec.characters).ok());
  if (spec.with_offsets) {
    ASSERT_TRUE(writer.add(kOffsets, std::string("\x02\x00", 2)).ok());
  }
  ASSERT_TRUE(writer.add_digest_table().ok());
  ASSERT_TRUE(writer.write(path).ok());
}

class SessionSetUp : public ::testing::Test {
 protected:
  int Begin(const std::string& extra, void** session) {
    const std::string params = "res_dir=" + folder_.path().string() + (extra.empty() ? "" : "," + extra);
    return NuveskOCRSessionBegin(params.c_str(), session);
  }

  static const std::shared_ptr<NuveskReplacementTable>& TableOf(void* session) {
    return static_cast<S_INTERNAL_SESSION*>(session)->ocr_param.replacement_table;
  }

  // The count covers sessions, not shared pointers: a test's own copy of the table does not raise
  // it.
  static int Users(const std::shared_ptr<NuveskReplacementTable>& table) {
    return NuveskDataSet<NuveskReplacementTable>::GetInstance().UseCount(table->key());
  }

  testing::TempFolder folder_;
  testing::FakeOcrEngine engine_;
  testing::LogCapture log_;
};

TEST_F(SessionSetUp, GoesOnWithoutAUsableReplacementPack) {
  struct Case {
    const char* name;
    bool write;
    ReplacementPack pack;
  };
  const Case cases[] = {
      {"no pack", false, {}},
      {"misnamed pack", true, {.name = "m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.write) WriteReplacementPack(folder_.path() / "p.dat", c.pack);
    log_.Clear();
    void* session = nullptr;
    ASSERT_EQ(Begin("", &session), 0);
    EXPECT_EQ(TableOf(session), nullptr);
    EXPECT_TRUE(log_.Logged('E', "read p file failed"));
    EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
  }
  // A damaged pack (its byte sum no longer matches) counts as missing too.
  WriteReplacementPack(folder_.path() / "p.dat", {});
  // Opening for both reading and writing keeps the content, so one byte at the end is replaced and
  // the file keeps its length.
  std::fstream pack(folder_.path() / "p.dat", std::ios::in | std::ios::out | std::ios::binary);
  pack.seekp(-1, std::ios::end);
  pack.put('~');
  pack.close();
  void* session = nullptr;
  ASSERT_EQ(Begin("", &session), 0);
  EXPECT_EQ(TableOf(session), nullptr);
  EXPECT_EQ(NuveskOCRSessionEnd(session), 0);
}

// A pack that can be read but lacks an entry stops the session, while a missing or damaged pack
// lets it go on without a table. The refusal comes before the engine is initialised.
TEST_F(SessionSetUp, RefusesAReplacementPackWithoutItsEntries) {
  WriteReplacementPack(folder_.path() / "p.dat", {.with_offsets = false});
  void* session = nullptr;
  EXPECT_EQ(Begin("", &session), 12008);
  EXPECT_EQ(session, nullptr);
  EXPECT_EQ(log_.Texts('W'), Texts{std::string("data ") + kOffsets + " missing"});
  EXPECT_TRUE(log_.Logged('E', "post charset replace data invalid"));
  EXPECT_TRUE(engine_.init_calls().empty());
}

TEST_F(SessionSetUp, SessionsShareTheTableOfTheSamePack) {
  WriteReplacementPack(folder_.path() / "zh_p.dat", {});
  void* first = nullptr;
  void* second = nullptr;
  void* unprefixed = nullptr;
  ASSERT_EQ(Begin("res_file_prefix=zh_", &first), 0);
  ASSERT_EQ(Begin("res_file_prefix=zh_", &second), 0);
  ASSERT_EQ(Begin("", &unprefixed), 0);
  // This copy keeps the table object alive, so its key can still be read after the sessions have
  // ended.
  const std::shared_ptr<NuveskReplacementTable> table = TableOf(first);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TableOf(second), table);
  EXPECT_EQ(TableOf(unprefixed), nullptr);
  EXPECT_EQ(table->character_data().size(), std::string("characters").size());
  EXPECT_EQ(Users(table), 2);
  EXPECT_EQ(NuveskOCRSessionEnd(first), 0);
  EXPECT_EQ(Users(table), 1);
  EXPECT_EQ(NuveskOCRSessionEnd(second), 0);
  EXPECT_EQ(Users(table), 0);
  EXPECT_EQ(NuveskOCRSessionEnd(unprefixed), 0);

  // A begin that fails after the table was loaded gives its share back.
  engine_.FailInit(6);
  void* failed = nullptr;
  EXPECT_EQ(Begin("res_file_prefix=zh_", &failed), 12009);
  EXPECT_EQ(Users(table), 0);
}

TEST(CNuveskEngineParamTransform, MapsHardwareAndModes) {
  testing::LogCapture log;
  // From 0x10000008 on, one bit further left adds one to the engine number: 0x10000040 lies three
  // places higher, so 2 becomes 5. The value 3 is no known code; it gives 10 and the one error
  // expected below.
  const std::pair<int, int> hardware[] = {
      {1, 0}, {2, 1}, {4, 2}, {0x10000008, 2}, {0x10000010, 3}, {0x10000040, 5}, {0x10000400, 9}, {3, 10},
  };
  for (const auto& [session, engine] : hardware) {
    EXPECT_EQ(CNuveskEngineParamTransform::HardwareToEngine(session), engine) << session;
  }
  EXPECT_EQ(log.Texts('E'), Texts{"unknown hardware 3"});
  // Codes 4 and 16 share engine mode 3, so the mapping cannot be reversed.
  const std::pair<int, int> modes[] = {{1, 0}, {2, 1}, {8, 2}, {4, 3}, {16, 3}};
  for (const auto& [session, engine] : modes) {
    EXPECT_EQ(CNuveskEngineParamTransform::OCRModeToEngine(session), engine) << session;
  }
}

}  // namespace
}  // namespace nuvesk::ocr
