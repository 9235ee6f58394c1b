#pragma once

// The process-wide store of shared pack data: one instance per content key,
// built on first demand and dropped when its last holder gives it back.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "arsenal/nuvesk_arsenal.h"
#include "nuvesk_ocr.h"
#include "sdk/nuvesk_processing_data_base.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {

// T derives from NuveskProcessingDataBase and is constructible from its key.
template <class T>
class NuveskDataSet {
 public:
  static NuveskDataSet& GetInstance() {
    static NuveskDataSet data_set;
    return data_set;
  }

  NuveskDataSet(const NuveskDataSet&) = delete;
  NuveskDataSet& operator=(const NuveskDataSet&) = delete;

  // The instance under `key` with one more use, built from `buffers` when
  // there is none; empty when the build fails (and nothing is kept).
  std::shared_ptr<T> GetData(const std::string& key, const NuveskBuffers& buffers) {
    const std::lock_guard lock(mutex_);
    if (auto found = entries_.find(key); found != entries_.end()) {
      ++found->second.second;
      return found->second.first;
    }
    auto instance = std::make_shared<T>(key);
    if (!instance->Load(buffers)) return nullptr;
    entries_.emplace(key, std::make_pair(instance, 1));
    return instance;
  }

  // Moves `holder` to the instance under `key` (built from `buffers` when
  // needed) and gives back its old one. False, with `holder` unchanged, when
  // it is empty, its instance is no longer held here, or the build fails.
  bool UpdateData(const std::string& key, std::shared_ptr<T>& holder, const NuveskBuffers& buffers) {
    if (!holder) return false;
    const std::lock_guard lock(mutex_);
    if (!entries_.contains(holder->key())) return false;
    std::shared_ptr<T> replacement = GetData(key, buffers);
    if (!replacement) return false;
    ReleaseData(holder);
    holder = std::move(replacement);
    return true;
  }

  // Gives back one use of `data`'s instance, dropping it with its last use.
  // Nothing for an empty pointer or an instance no longer held here.
  void ReleaseData(std::shared_ptr<T> data) {
    if (!data) return;
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(data->key());
    if (found == entries_.end()) return;
    if (--found->second.second == 0) entries_.erase(found);
  }

  // How many holders use the instance under `key`; 0 when there is none.
  int UseCount(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    return found == entries_.end() ? 0 : found->second.second;
  }

 private:
  NuveskDataSet() = default;

  // Recursive: UpdateData calls GetData and ReleaseData while holding it.
  std::recursive_mutex mutex_;
  std::map<std::string, std::pair<std::shared_ptr<T>, int>> entries_;
};

// Fills `holder` with the data of the pack entries `names`, shared through
// the data set under the concatenated digests of those entries. 0, or 12009
// when no names are given or an entry is missing, empty or has no digest
// (logged). A failed build leaves `holder` as it was and still returns 0.
template <class T>
int CreateInstance(std::shared_ptr<T>& holder, const nuvesk_arsenal::c_in_pack_file& pack,
                   const std::vector<std::string>& names) {
  constexpr int kDataMissing = NUVESK_OCR_RESOURCE_DAMAGED;
  std::string key;
  NuveskBuffers buffers;
  for (const std::string& name : names) {
    const auto digest = pack.digest(name);
    const auto body = pack.entry(name);
    if (!digest || digest->empty() || !body || body->empty()) {
      NUVESK_OCR_LOG_W("data " + name + " missing");
      return kDataMissing;
    }
    key += *digest;
    buffers.emplace_back(body->data(), body->size());
  }
  if (key.empty()) return kDataMissing;
  NuveskDataSet<T>& data_set = NuveskDataSet<T>::GetInstance();
  if (!holder) {
    holder = data_set.GetData(key, buffers);
  } else {
    data_set.UpdateData(key, holder, buffers);
  }
  return 0;
}

}  // namespace nuvesk::ocr
