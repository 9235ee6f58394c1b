// Renders every backdrop of the shipped catalog as the views get it, a crop
// covering the given size around the item's focus, into PNG files for
// review:
//
//   tolv_render_backdrops OUTPUT_FOLDER WIDTH HEIGHT [SCALE]
//
// WIDTH and HEIGHT are points, SCALE pixels per point (1 when left out).
// Writes OUTPUT_FOLDER/<id>.png for each backdrop with a picture and prints
// one line per backdrop: its id, the pixel size and where the picture comes
// from ("vector <kind>", "file <name>" or "none"). Procedural backdrops come
// out byte for byte the same on every run. Exits with 1 when a picture
// cannot be made or written. Runs on any Qt platform, the offscreen one
// included; the bundle comes from TOLV_BUNDLE, from around the program or,
// run from the build tree, from that build (status 1 without one).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QImageWriter>

#include "Platform/Bundle/tool_bundle.h"
#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvType/Backdrops/backdrop_images.h"
#include "TolvType/Backdrops/backdrop_manifest.h"

namespace {

using tolv::core::Backdrop;

bool parsePositive(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value > 0;
}

std::string origin(const tolv::app::BackdropManifest::Item* item) {
  if (item == nullptr) return "none";
  if (item->vector) return "vector " + item->vector->kind;
  return "file " + item->file.value_or("");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  double width = 0, height = 0, scale = 1;
  if ((argc != 4 && argc != 5) || !parsePositive(argv[2], width) || !parsePositive(argv[3], height) ||
      (argc == 5 && !parsePositive(argv[4], scale))) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER WIDTH HEIGHT [SCALE]\n", argv[0]);
    return 2;
  }
  if (!tolv::platform::installToolBundle(argv[0])) return 1;
  const std::filesystem::path folder(argv[1]);
  if (!tolv::platform::createToolOutputFolder(folder)) return 1;
  const auto& manifest = tolv::app::BackdropManifest::shared();
  auto& images = tolv::app::BackdropImages::shared();
  int status = 0;
  for (const auto backdrop : tolv::core::allCases<Backdrop>()) {
    const std::string id(tolv::core::rawValue(backdrop));
    const auto* item = manifest.item(backdrop);
    if (item == nullptr) {
      std::printf("%s\t-\t%s\n", id.c_str(), origin(item).c_str());
      continue;
    }
    const auto crop = images.cover(backdrop, {width, height}, scale, item->focusX, item->focusY);
    const auto file = folder / (id + ".png");
    if (!crop) {
      std::fprintf(stderr, "%s: no picture\n", id.c_str());
      status = 1;
      continue;
    }
    QImageWriter writer(QString::fromStdString(file.string()), "png");
    if (!writer.write(*crop)) {
      std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), writer.errorString().toUtf8().constData());
      status = 1;
      continue;
    }
    std::printf("%s\t%dx%d\t%s\n", id.c_str(), crop->width(), crop->height(), origin(item).c_str());
  }
  return status;
}
