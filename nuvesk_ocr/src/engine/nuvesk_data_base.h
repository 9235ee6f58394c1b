#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "arsenal/nuvesk_arsenal.h"
#include "pipeline/classifier.h"
#include "pipeline/db_detector.h"
#include "pipeline/ppocr_v2.h"
#include "pipeline/ppocr_v4_multilanguage.h"
#include "pipeline/recognizer.h"

namespace nuvesk::ocr {

// One built engine: its three models and the pipeline over them. The
// pipeline uses the models through plain pointers, so it must not be used
// once the instance is gone.
class NuveskOcrInstance {
 public:
  NuveskOcrInstance() = default;
  NuveskOcrInstance(const NuveskOcrInstance&) = delete;
  NuveskOcrInstance& operator=(const NuveskOcrInstance&) = delete;
  // Frees the detector, the classifier and the recogniser in this order.
  virtual ~NuveskOcrInstance();

  std::string instance_key;
  // The pack and settings it was built from (NuveskDataBase::PackKey).
  std::string pack_key;
  int32_t use_count = 0;
  std::unique_ptr<fastdeploy::vision::ocr::DBDetector> detector;
  // Null in a multi-language engine built without an angle classifier.
  std::unique_ptr<fastdeploy::vision::ocr::Classifier> classifier;
  std::unique_ptr<fastdeploy::vision::ocr::Recognizer> recognizer;
  std::shared_ptr<fastdeploy::pipeline::PPOCRv4> single_language_pipeline;
  std::shared_ptr<fastdeploy::pipeline::PPOCRv4_Multilanguage> multi_language_pipeline;
};

// The process-wide builder and registry of engine instances. A session gets
// an instance of its own, under a key of its own, for as long as it lives.
// When its last use is given back, an instance stays loaded for
// kIdleLifetime, and a session opened meanwhile on the same pack with the
// same settings takes it over instead of loading the models again (an
// application may open a session per image). Builds and releases run one at
// a time under the database's lock.
class NuveskDataBase {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kIdleLifetime{30};

  static NuveskDataBase& instance();
  ~NuveskDataBase();

  NuveskDataBase(const NuveskDataBase&) = delete;
  NuveskDataBase& operator=(const NuveskDataBase&) = delete;

  // Builds (or takes over) a single-language engine from an opened model
  // pack. On success instance_key receives the instance's new key; on failure
  // a line is printed and the result is empty. max_side_len -1 keeps the
  // pack's longest-side limit, any other value replaces it. A pack whose
  // entries do not match their digests, or whose models do not fit the
  // pipeline, builds nothing.
  std::shared_ptr<fastdeploy::pipeline::PPOCRv4> Get(const nuvesk_arsenal::c_in_pack_file& pack,
                                                     std::string& instance_key, int max_side_len);
  // As Get, for a multi-language engine.
  std::shared_ptr<fastdeploy::pipeline::PPOCRv4_Multilanguage> GetMultiLang(
      const nuvesk_arsenal::c_in_pack_file& pack, std::string& instance_key, int max_side_len);

  // Gives back one use of the instance under `instance_key` in the registry
  // of its kind; with its last use it goes idle. An empty or unknown key
  // does nothing.
  void Release(const std::string& instance_key, bool multi_language);

  // Frees the instances idle for kIdleLifetime or longer at `now`. A
  // background thread calls it while any instance is idle.
  void ReleaseExpired(std::chrono::steady_clock::time_point now);
  // The time idle instances are measured by; the steady clock unless a test
  // sets another.
  void SetClock(Clock clock);

  // Instances registered now, idle ones, and one registered by key (null when
  // none), for tests.
  std::size_t RegisteredCount(bool multi_language);
  std::size_t IdleCount();
  std::shared_ptr<const NuveskOcrInstance> FindInstance(const std::string& instance_key, bool multi_language);

 private:
  NuveskDataBase();

  // The counter's next value followed by the digests of the models present;
  // empty when a required model has no digest.
  std::string NextInstanceKey(const nuvesk_arsenal::c_in_pack_file& pack, bool classifier_required);
  void SwitchKitLoggingOff();
  // Enters a built instance under `key` with one use and hands the key to
  // the caller's string. The lock must be held.
  void Register(std::shared_ptr<NuveskOcrInstance> instance, const std::string& key, bool multi_language,
                std::string& instance_key);
  // An idle instance built from `pack_key`, taken out of the idle list, or
  // null. The lock must be held.
  std::shared_ptr<NuveskOcrInstance> TakeIdle(const std::string& pack_key);
  void RunReaper();

  std::recursive_mutex lock_;
  int32_t build_counter_ = 0;
  bool kit_logger_off_ = false;
  std::map<std::string, std::shared_ptr<NuveskOcrInstance>> single_language_registry_;
  std::map<std::string, std::shared_ptr<NuveskOcrInstance>> multi_language_registry_;

  struct IdleInstance {
    std::shared_ptr<NuveskOcrInstance> instance;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<IdleInstance> idle_;
  Clock clock_;
  std::condition_variable_any reaper_wake_;
  bool stopping_ = false;
  std::thread reaper_;
};

}  // namespace nuvesk::ocr
