/*
 * Builds OCR engines from model packs, hands out their pipelines and keeps released engines for a
 * while so the same pack need not be loaded again. Get and GetMultiLang check the pack, then reuse
 * an idle instance with the same pack key or load the models, and register the result under a new
 * instance key. Release takes that key and moves the instance to the idle list, from which a
 * background thread drops it once its lifetime has passed. The registries, the idle list and the
 * build counter are shared under lock_, which is also held while models load.
 */
#include "engine/nuvesk_data_base.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console_line.h"
#include "engine/detector_settings.h"
#include "engine/intra_op_threads.h"
#include "engine/nuvesk_ocr_params.h"
#include "engine/pack_checks.h"
#include "kit/fd_logger.h"
#include "kit/runtime.h"
#include "kit/runtime_option.h"
#include "pipeline/debug_dump.h"

namespace nuvesk::ocr {
namespace {

namespace fd = fastdeploy;
namespace ocr_models = fastdeploy::vision::ocr;

// The model bytes of a pack entry, or nothing when it is missing or empty.
std::optional<std::string> EntryBytes(const nuvesk_arsenal::c_in_pack_file& pack, std::string_view name) {
  const auto body = pack.entry(name);
  // Treating an empty entry as missing means a returned string has at least one byte;
  // DictionaryText relies on that when it calls back().
  if (!body || body->empty()) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(body->data()), body->size());
}

// The recogniser takes a dictionary ending in ".txt" for a file name. The
// pack's dictionary is always text: it must never make the library open a
// file a downloaded pack names. A final line feed gives the same labels and
// keeps it text.
std::optional<std::string> DictionaryText(const nuvesk_arsenal::c_in_pack_file& pack) {
  std::optional<std::string> text = EntryBytes(pack, "ocr_keys");
  if (text && text->back() != '\n') *text += '\n';
  return text;
}

// The models run on one thread: a line for the recogniser or the classifier
// is too little work to share (a second thread cost about a tenth more CPU
// time and saved no wall time). Only the detector, on a large image, may
// take more (AddDetectorThreads).
fd::RuntimeOption BaseOption() {
  fd::RuntimeOption option;
  option.UseCpu();
  option.UseOrtBackend();
  option.SetCpuThreadNum(1);
  // The strings given to the model constructors are then the models' bytes, not file names.
  option.model_from_memory_ = true;
  return option;
}

// The pack's "thread_number" for the detector's images of at least a
// quarter megapixel (a page rather than a few lines of a screen), on as many
// of them as the machine has cores free when each image comes.
bool AddDetectorThreads(int thread_number, ocr_models::DBDetector& detector) {
  constexpr std::int64_t kLeastPixels = 512 * 512;
  // A load of zero gives the most this machine could ever allow: 4 asked on 8 cores gives 4, but
  // on 2 cores min(4, 1, 2) gives 1. In that case nothing is added to the detector.
  const int most = IntraOpThreads(thread_number, static_cast<int>(std::thread::hardware_concurrency()), 0.0);
  if (most <= 1) return true;
  // The callback measures the load again when it is called, with the figure above as its ceiling.
  return detector.AddThreadsForLargeImages(most, kLeastPixels, [most] { return IntraOpThreadsNow(most); });
}

// The shapes matter to a TensorRT back end only; they are kept for it.
fd::RuntimeOption WithShapes(const fd::RuntimeOption& base, std::vector<int32_t> min_shape,
                             std::vector<int32_t> opt_shape, std::vector<int32_t> max_shape) {
  fd::RuntimeOption option = base;
  option.SetTrtInputShape("x", min_shape, opt_shape, max_shape);
  return option;
}

// The multi-language build's parameter dump, written only by builds with
// debug output, into the debug folder.
class ParameterDump {
 public:
  // Without debug output or a debug folder the file stays closed, and Write then does nothing, so
  // callers need no check of their own.
  ParameterDump() {
    if (!ocr_models::DebugDumpsBuilt()) return;
    const std::filesystem::path folder = ocr_models::DebugDumpFolder();
    if (!folder.empty()) file_.open(folder / "ocr_param.txt", std::ios::trunc);
  }
  void Write(const std::string& text) {
    if (file_.is_open()) file_ << text;
  }

 private:
  std::ofstream file_;
};

// An empty member means the pack lacks that entry. Get needs all four; GetMultiLang can do without
// the classifier.
struct PackModels {
  std::optional<std::string> classifier;
  std::optional<std::string> detector;
  std::optional<std::string> recognizer;
  std::optional<std::string> dictionary;
};

PackModels ReadPackModels(const nuvesk_arsenal::c_in_pack_file& pack) {
  return {EntryBytes(pack, "cls_onnx"), EntryBytes(pack, "det_onnx"), EntryBytes(pack, "rec_onnx"),
          DictionaryText(pack)};
}

// Only -1 keeps the pack's own limit: with 960 in the pack, -1 gives 960 and 640 gives 640.
int EffectiveSideLimit(int pack_value, int max_side_len) {
  return max_side_len == -1 ? pack_value : max_side_len;
}

// What an instance is built from: the kind, the side limit asked for and the
// digest of every entry that goes into it (recorded, or taken of the bytes).
std::string PackKey(const nuvesk_arsenal::c_in_pack_file& pack, bool multi_language, int max_side_len) {
  // The prefix keeps the two kinds apart in the one idle list; otherwise a reused instance could
  // lack the pipeline its caller wants. The limit goes in as it was asked for, so -1 and an
  // explicit value equal to the pack's count as different.
  std::string key = (multi_language ? "m:" : "s:") + std::to_string(max_side_len);
  for (const char* name : {"params", "det_onnx", "cls_onnx", "rec_onnx", "ocr_keys"}) {
    key += ':';
    // A recorded digest saves hashing the whole entry. An entry with neither digest nor body still
    // leaves its colon, so the remaining digests keep their places.
    if (const auto digest = pack.digest(name); digest && !digest->empty()) {
      key += *digest;
    } else if (const auto body = pack.entry(name)) {
      key += Md5Hex(*body);
    }
  }
  return key;
}

// Checks made before and after the models load; false, with the reason
// printed, for a pack that must not be used.
bool Usable(const nuvesk_arsenal::c_in_pack_file& pack) {
  // Looks at the pack's digests and needs no loaded model, so it can turn a pack away before the
  // costly work.
  const common::Result<void> checked = CheckPackDigests(pack);
  if (!checked) PrintLine(checked.error().message);
  return checked.ok();
}

// Looks at the models once they are loaded, so it must run before the instance is registered.
bool Usable(const NuveskOcrInstance& instance) {
  const common::Result<void> checked = CheckModels(instance);
  if (!checked) PrintLine(checked.error().message);
  return checked.ok();
}

}  // namespace

// The explicit resets fix the order in which the models go: detector, classifier, recogniser. The
// pipelines were given raw pointers to these three, so a pipeline that outlives its instance must
// not be run.
NuveskOcrInstance::~NuveskOcrInstance() {
  detector.reset();
  classifier.reset();
  recognizer.reset();
}

// The database is built on the first call; the language makes that initialisation safe against
// several threads arriving at once.
NuveskDataBase& NuveskDataBase::instance() {
  static NuveskDataBase database;
  return database;
}

// The runtime environment is prepared here, and so before this database creates its first model.
NuveskDataBase::NuveskDataBase() : clock_([] { return std::chrono::steady_clock::now(); }) {
  fd::PrepareRuntimeEnvironment();
}

// The thread handle is moved out under the lock but joined outside it: RunReaper needs the lock to
// wake and see stopping_, so joining while holding it would never end. Setting stopping_ first
// also keeps a late Release from starting a new thread.
NuveskDataBase::~NuveskDataBase() {
  std::thread reaper;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    reaper = std::move(reaper_);
  }
  reaper_wake_.notify_all();
  if (reaper.joinable()) reaper.join();
}

// Replaces the source of the idle times. The lock is needed because Release and the reaper call
// the clock while holding it.
void NuveskDataBase::SetClock(Clock clock) {
  std::lock_guard guard(lock_);
  clock_ = std::move(clock);
}

// The caller must hold lock_. The instance leaves the idle list here, so it can neither be given
// to a second caller nor expire while in use. Returns null when no idle instance has this key.
std::shared_ptr<NuveskOcrInstance> NuveskDataBase::TakeIdle(const std::string& pack_key) {
  const auto found = std::find_if(idle_.begin(), idle_.end(), [&](const IdleInstance& idle) {
    return idle.instance->pack_key == pack_key;
  });
  if (found == idle_.end()) return nullptr;
  std::shared_ptr<NuveskOcrInstance> instance = std::move(found->instance);
  idle_.erase(found);
  return instance;
}

// Moves the expired instances into a local list, which is destroyed after the inner block has
// given up the lock; freeing models therefore does not hold up other threads.
void NuveskDataBase::ReleaseExpired(std::chrono::steady_clock::time_point now) {
  std::vector<IdleInstance> expired;
  {
    std::lock_guard guard(lock_);
    const auto stays = std::stable_partition(idle_.begin(), idle_.end(), [&](const IdleInstance& idle) {
      // An instance idle for exactly kIdleLifetime is already expired.
      return now - idle.since < kIdleLifetime;
    });
    expired.assign(std::make_move_iterator(stays), std::make_move_iterator(idle_.end()));
    idle_.erase(stays, idle_.end());
  }
  // The models are freed here, outside the lock.
}

// Runs on the reaper thread until stopping_ is set. The lock is held except during the waits and
// the release of models, and each wake-up checks the state afresh, so a spurious one does no harm.
void NuveskDataBase::RunReaper() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    if (idle_.empty()) {
      // With nothing idle there is no deadline to watch, so this waits without a timeout until
      // Release or the destructor notifies.
      reaper_wake_.wait(guard);
      continue;
    }
    // Waking every quarter of the lifetime means an instance is dropped after about one and a
    // quarter lifetimes at the latest.
    reaper_wake_.wait_for(guard, kIdleLifetime / 4);
    if (stopping_) break;
    const auto now = clock_();
    // ReleaseExpired takes lock_ itself, so it must be free before the call.
    guard.unlock();
    ReleaseExpired(now);
    guard.lock();
  }
}

// Joins a running number and the recorded model digests: build 3 with digests ab, cd and ef gives
// "3abcdef". The number makes every key distinct, even for the same pack opened twice. Must be
// called with lock_ held because of the counter.
std::string NuveskDataBase::NextInstanceKey(const nuvesk_arsenal::c_in_pack_file& pack,
                                            bool classifier_required) {
  std::string key = std::to_string(++build_counter_);
  for (const char* name : {"cls_onnx", "det_onnx", "rec_onnx"}) {
    const auto digest = pack.digest(name);
    const bool present = digest && !digest->empty();
    if (present) {
      key += *digest;
    } else if (classifier_required || std::string_view(name) != "cls_onnx") {
      // An empty key tells the caller to give up. The detector and recogniser need a recorded
      // digest in either kind, the classifier only when it is required; otherwise it is left out
      // of the key.
      return {};
    }
  }
  return key;
}

// Enters a new or reused instance with one user and gives the caller the key to release it by. The
// caller must hold lock_. The fields are set before the pointer is moved into the registry, since
// `instance` is empty afterwards.
void NuveskDataBase::Register(std::shared_ptr<NuveskOcrInstance> instance, const std::string& key,
                              bool multi_language, std::string& instance_key) {
  instance->instance_key = key;
  instance->use_count = 1;
  (multi_language ? multi_language_registry_ : single_language_registry_)[key] = std::move(instance);
  instance_key = key;
}

void NuveskDataBase::SwitchKitLoggingOff() {
  // The flag is protected by lock_, which both callers hold; it limits the switch to one call for
  // this database.
  if (kit_logger_off_) return;
  fd::SetLogger(false, false);
  kit_logger_off_ = true;
}

// Returns null after printing a reason when a step fails, and leaves instance_key unchanged then,
// because only Register writes it. The returned pipeline does not own its models, so the caller
// must stop using it before releasing the key.
std::shared_ptr<fd::pipeline::PPOCRv4> NuveskDataBase::Get(const nuvesk_arsenal::c_in_pack_file& pack,
                                                           std::string& instance_key, int max_side_len) {
  // The parameters are parsed before the lock is taken, so a pack with unreadable ones fails
  // without waiting for another build.
  const common::Result<nlohmann::json> json = ReadPackParams(pack);
  if (!json) {
    PrintLine(json.error().message);
    return nullptr;
  }
  SingleLanguageParams params = ReadSingleLanguageParams(*json);
  params.max_side_len = EffectiveSideLimit(params.max_side_len, max_side_len);

  std::lock_guard guard(lock_);
  std::string key = NextInstanceKey(pack, true);
  if (key.empty()) {
    PrintLine("get block id failed");
    return nullptr;
  }
  // Checked even when the models are kept: a damaged copy of a pack is
  // refused whatever was loaded before.
  if (!Usable(pack)) return nullptr;
  // The parameters' digest is part of this key, so a reused instance already carries the right
  // settings and none are applied again.
  const std::string pack_key = PackKey(pack, false, max_side_len);
  if (std::shared_ptr<NuveskOcrInstance> idle = TakeIdle(pack_key)) {
    // Copied before the instance is moved away on the next line.
    auto pipeline = idle->single_language_pipeline;
    Register(std::move(idle), key, false, instance_key);
    return pipeline;
  }
  const PackModels models = ReadPackModels(pack);
  if (!models.classifier || !models.detector || !models.recognizer || !models.dictionary) {
    PrintLine("block is empty");
    return nullptr;
  }
  SwitchKitLoggingOff();

  const int cb = params.cls_batch_size;
  const int rb = params.rec_batch_size;
  const fd::RuntimeOption base = BaseOption();
  const fd::RuntimeOption det_option = WithShapes(base, {1, 3, 64, 64}, {1, 3, 640, 640}, {1, 3, 960, 960});
  const fd::RuntimeOption cls_option = WithShapes(base, {1, 3, 48, 10}, {cb, 3, 48, 320}, {cb, 3, 48, 1024});
  const fd::RuntimeOption rec_option = WithShapes(base, {1, 3, 48, 10}, {rb, 3, 48, 320}, {rb, 3, 48, 2304});

  auto instance = std::make_shared<NuveskOcrInstance>();
  instance->detector =
      std::make_unique<ocr_models::DBDetector>(*models.detector, "", det_option, fd::ModelFormat::ONNX);
  instance->classifier =
      std::make_unique<ocr_models::Classifier>(*models.classifier, "", cls_option, fd::ModelFormat::ONNX);
  instance->recognizer = std::make_unique<ocr_models::Recognizer>(*models.recognizer, "", *models.dictionary,
                                                                  rec_option, fd::ModelFormat::ONNX);
  // The order matters: AddDetectorThreads is reached only when all three models have initialised.
  if (!instance->detector->Initialized() || !instance->classifier->Initialized() ||
      !instance->recognizer->Initialized() ||
      !AddDetectorThreads(params.thread_number, *instance->detector)) {
    PrintLine("model initialized failed");
    return nullptr;
  }
  if (!Usable(*instance)) return nullptr;
  instance->pack_key = pack_key;

  ApplyDetectorSettings(params, *instance->detector);
  instance->classifier->GetPostprocessor().cls_thresh = params.cls_thresh;
  instance->classifier->GetPreprocessor().cls_crop_if_large = params.cls_crop_if_large == 1;

  // The pipeline gets plain pointers; the instance keeps ownership and stores the pipeline beside
  // the models.
  auto pipeline = std::make_shared<fd::pipeline::PPOCRv4>(
      instance->detector.get(), instance->classifier.get(), instance->recognizer.get());
  pipeline->SetClsBatchSize(cb);
  pipeline->SetRecBatchSize(rb);
  pipeline->SetRecBatchEqualWidths(params.rec_batch_equal_widths);
  // A negative margin would cut into the text, a negative sample means
  // nothing; such a pack builds no engine rather than one running on
  // settings it did not ask for.
  const bool taken = pipeline->SetLineEndMargin(params.line_end_margin) &
                     pipeline->SetClsSampleLines(params.cls_sample_lines);
  // The single & above calls both setters even when the first refuses its value.
  if (!taken) {
    PrintLine("params value invalid");
    return nullptr;
  }
  instance->single_language_pipeline = pipeline;
  // Registration comes last, so each earlier return frees the half-built instance and the registry
  // holds only complete ones.
  Register(std::move(instance), key, false, instance_key);
  return pipeline;
}

// Follows the same steps as Get, but the classifier is optional and the models take one channel
// instead of three. Failures also return null and leave instance_key as it was.
std::shared_ptr<fd::pipeline::PPOCRv4_Multilanguage> NuveskDataBase::GetMultiLang(
    const nuvesk_arsenal::c_in_pack_file& pack, std::string& instance_key, int max_side_len) {
  const common::Result<nlohmann::json> json = ReadPackParams(pack);
  if (!json) {
    PrintLine(json.error().message);
    return nullptr;
  }
  const MultiLanguageParams params = ReadMultiLanguageParams(*json);
  ParameterDump dump;
  // Written before any check of the pack, so a debug build has the parameters even of a pack that
  // is then refused.
  dump.Write(ParameterDumpText(params));
  const int side_limit = EffectiveSideLimit(params.det_max_side_len, max_side_len);

  std::lock_guard guard(lock_);
  // False lets a pack without a classifier digest through; the detector and recogniser digests
  // stay mandatory.
  std::string key = NextInstanceKey(pack, false);
  if (key.empty()) {
    PrintLine("get block id failed");
    return nullptr;
  }
  // Checked even when the models are kept: a damaged copy of a pack is
  // refused whatever was loaded before.
  if (!Usable(pack)) return nullptr;
  const std::string pack_key = PackKey(pack, true, max_side_len);
  if (std::shared_ptr<NuveskOcrInstance> idle = TakeIdle(pack_key)) {
    auto pipeline = idle->multi_language_pipeline;
    Register(std::move(idle), key, true, instance_key);
    return pipeline;
  }
  const PackModels models = ReadPackModels(pack);
  if (!models.detector || !models.recognizer || !models.dictionary) {
    PrintLine("block is empty");
    return nullptr;
  }
  const bool with_classifier = models.classifier.has_value();
  SwitchKitLoggingOff();
  dump.Write(std::string("with_cls=") + (with_classifier ? "1" : "0") + "\n");

  const int cb = params.cls_batch_size;
  const int rb = params.rec_batch_size;
  const int h = params.rec_image_h;
  const fd::RuntimeOption base = BaseOption();
  // The largest shape follows the effective limit, the same value the detector's preprocessor
  // receives below.
  const fd::RuntimeOption det_option =
      WithShapes(base, {1, 1, 64, 64}, {1, 1, 640, 640}, {1, 1, side_limit, side_limit});
  const fd::RuntimeOption rec_option = WithShapes(base, {1, 1, h, 10}, {rb, 1, h, 320}, {rb, 1, h, 2304});

  auto instance = std::make_shared<NuveskOcrInstance>();
  instance->detector =
      std::make_unique<ocr_models::DBDetector>(*models.detector, "", det_option, fd::ModelFormat::ONNX);
  instance->recognizer = std::make_unique<ocr_models::Recognizer>(*models.recognizer, "", *models.dictionary,
                                                                  rec_option, fd::ModelFormat::ONNX);
  if (!instance->detector->Initialized() || !instance->recognizer->Initialized() ||
      !AddDetectorThreads(params.thread_number, *instance->detector)) {
    PrintLine("model initialized failed");
    return nullptr;
  }

  // Without a classifier the member stays null, and the pipeline is then constructed with a null
  // classifier pointer.
  if (with_classifier) {
    const fd::RuntimeOption cls_option = WithShapes(base, {1, 1, h, 10}, {cb, 1, h, 192}, {cb, 1, h, 192});
    instance->classifier = std::make_unique<ocr_models::Classifier>();
    instance->classifier->BuildClassifier(*models.classifier, "", cls_option, fd::ModelFormat::ONNX);
    if (!instance->classifier->Initialized()) {
      PrintLine("cls model initialized failed");
      return nullptr;
    }
    auto& cls_post = instance->classifier->GetPostprocessor();
    cls_post.cls_thresh = params.cls_thresh;
    cls_post.cls_label_num = params.cls_label_num;
    auto& cls_pre = instance->classifier->GetPreprocessor();
    cls_pre.SetNormalize({0.5f}, {0.5f}, true);
    cls_pre.SetPad({0.0f});
    // The width of 192 matches the largest shape declared for the classifier above; change both
    // together.
    cls_pre.cls_image_shape = {1, h, 192};
    cls_pre.cls_crop_if_large = params.cls_crop_if_large == 1;
    cls_pre.save_image_to_disk = params.save_image_to_disk_flag;
  }

  auto& det_pre = instance->detector->GetPreprocessor();
  det_pre.max_side_len = side_limit;
  // The smallest side may not exceed the largest: a pack minimum of 736 with a limit of 640
  // becomes 640.
  det_pre.min_side_len = std::min(params.det_min_side_len, side_limit);
  det_pre.SetPad({params.det_pad_value});
  det_pre.SetNormalize({params.det_normalize_mean}, {params.det_normalize_std}, false);
  det_pre.static_shape_infer = params.det_static_shape_infer;
  auto& det_post = instance->detector->GetPostprocessor();
  // This threshold is fixed here, whereas the single-language engine takes it from the pack.
  det_post.det_db_thresh = 0.3;
  det_post.det_db_box_thresh = params.det_db_box_thresh;
  det_post.det_db_unclip_ratio = params.det_db_unclip_ratio;
  det_post.det_db_score_mode = params.det_db_score_mode;
  det_post.use_dilation = params.det_use_dilation != 0;
  det_post.SetPostprocessorVersion(params.det_postprocessor_version);

  auto& rec_pre = instance->recognizer->GetPreprocessor();
  // One channel at the pack's line height, the same height the classifier and the pipeline are
  // given.
  rec_pre.rec_image_shape = {1, h, 160};
  rec_pre.SetNormalize({params.rec_normalize_mean}, {params.rec_normalize_std},
                       params.rec_normalize_is_scale);
  rec_pre.SetPad({params.rec_pad_value});
  rec_pre.save_image_to_disk = params.save_image_to_disk_flag;

  auto pipeline = std::make_shared<fd::pipeline::PPOCRv4_Multilanguage>(
      instance->detector.get(), instance->classifier.get(), instance->recognizer.get(), h);
  pipeline->rotate_for_rec = params.rotate_for_rec;
  pipeline->SetClsBatchSize(cb);
  pipeline->SetRecBatchSize(rb);
  // A negative margin would make crops that cut into the text; such a pack
  // builds no engine rather than one running on settings it did not ask for.
  const bool margins_taken =
      pipeline->SetExpandWPixelForRecPreprocessing(params.expand_w_pixel_for_rec_preprocessing) &
      pipeline->SetExpandHPixelForRecPreprocessing(params.expand_h_pixel_for_rec_preprocessing);
  if (!margins_taken) {
    PrintLine("params value invalid");
    return nullptr;
  }
  pipeline->recognize_last_nrows_only = params.recognize_last_nrows_only;
  pipeline->SetTextPostProcessMethod(params.text_post_process_method);
  // By now the pipeline exists, but nothing has been registered, so a refusal still discards
  // everything.
  if (!Usable(*instance)) return nullptr;
  instance->pack_key = pack_key;
  instance->multi_language_pipeline = pipeline;
  Register(std::move(instance), key, true, instance_key);
  return pipeline;
}

// Gives up one use of an instance. An empty or unknown key is ignored, so releasing a key again
// after its last use has no effect. multi_language must match the call that issued the key,
// because each kind has its own registry.
void NuveskDataBase::Release(const std::string& instance_key, bool multi_language) {
  if (instance_key.empty()) return;
  std::lock_guard guard(lock_);
  auto& registry = multi_language ? multi_language_registry_ : single_language_registry_;
  const auto found = registry.find(instance_key);
  if (found == registry.end()) return;
  // Compares the count before lowering it: 2 becomes 1 and the instance stays registered, while 1
  // goes on to retirement.
  if (found->second->use_count-- > 1) return;
  // The pointer is moved out first, because erase destroys the registry's copy and invalidates
  // `found`.
  std::shared_ptr<NuveskOcrInstance> instance = std::move(found->second);
  registry.erase(found);
  // During shutdown the instance is freed on return instead of being kept, as no reaper would
  // collect it.
  if (stopping_) return;
  // An idle instance has no valid key; Register assigns a fresh one on reuse, so the old key
  // cannot reach it.
  instance->instance_key.clear();
  idle_.push_back({std::move(instance), clock_()});
  // The thread starts with the first instance that goes idle, so a process that never releases one
  // has no reaper.
  if (!reaper_.joinable()) reaper_ = std::thread([this] { RunReaper(); });
  // Ends the reaper's untimed wait, so that it begins to watch the new deadline.
  reaper_wake_.notify_all();
}

std::size_t NuveskDataBase::IdleCount() {
  std::lock_guard guard(lock_);
  return idle_.size();
}

std::size_t NuveskDataBase::RegisteredCount(bool multi_language) {
  std::lock_guard guard(lock_);
  return multi_language ? multi_language_registry_.size() : single_language_registry_.size();
}

// Finds registered instances only, not idle ones, and returns null for an unknown key. The shared
// pointer keeps the models alive after the lock is gone, even if the key is released meanwhile.
std::shared_ptr<const NuveskOcrInstance> NuveskDataBase::FindInstance(const std::string& instance_key,
                                                                      bool multi_language) {
  std::lock_guard guard(lock_);
  const auto& registry = multi_language ? multi_language_registry_ : single_language_registry_;
  const auto found = registry.find(instance_key);
  return found == registry.end() ? nullptr : found->second;
}

}  // namespace nuvesk::ocr
