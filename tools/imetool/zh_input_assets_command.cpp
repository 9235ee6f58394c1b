// imetool zh-input-assets LEXICON OUT: derives the Chinese input assets from
// the engine of a Chinese lexicon and writes them as OUT (the pack's
// "zh_input_preview.bin"), replacing it durably; prints "<sha256>  OUT", the
// digest the host records when it installs the file.

#include <iostream>
#include <string>

#include "base/sha256.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "command.h"
#include "data/model_storage/model_storage.h"
#include "engine/engine/open_engine.h"

namespace imetool {
namespace {

int run_zh_input_assets(const std::vector<std::string>& args) {
  if (args.size() != 2) return fail("usage: imetool zh-input-assets LEXICON OUT");
  auto opened = ime::engine::open_engine(args[0], 0);
  if (!opened) return fail("zh-input-assets: " + opened.error().message);
  auto assets = opened->engine.prepare_chinese_input_controlled(nullptr);
  if (!assets) return fail("zh-input-assets: " + assets.error().message);
  auto bytes = (*assets)->encode();
  if (!bytes) return fail("zh-input-assets: " + bytes.error().message);

  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto staged = ime::model_storage::PreparedModelWrite::prepare(args[1], text);
  if (!staged) return fail("zh-input-assets: " + staged.error().message());
  auto committed = std::move(*staged).commit();
  if (!committed) return fail("zh-input-assets: " + committed.error().message());
  if (auto durable = std::move(*committed).finish_durability(); !durable)
    return fail("zh-input-assets: written, durability unconfirmed: " + durable.error().message());
  std::cout << ime::to_hex(ime::sha256(*bytes)) << "  " << args[1] << '\n';
  return 0;
}

const Registration kRegistration{
    {"zh-input-assets", "zh-input-assets LEXICON OUT   the Chinese input asset file of a Chinese engine",
     run_zh_input_assets}};

}  // namespace
}  // namespace imetool
