// The user-model functions of the C interface: attaching, saving, resetting,
// snapshots, import and export of the engine's personal model.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "capi/boundary.h"
#include "capi/c_text.h"
#include "text/context_list.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "ime_core.h"

namespace {

using ime::capi::set_error;
using ime::capi::text_or_absent;
using ime::capi::text_or_empty;
using ime::user_model::ModelSaveOutcome;
using ime::user_model::UserModel;

// A snapshot from outside is refused above this size before it is decoded;
// a pruned model writes a few megabytes at most.
constexpr std::size_t kMaxSnapshotBytes = std::size_t{64} << 20;
constexpr std::string_view kSnapshotTooLarge = "快照超过 64 MiB";
constexpr std::string_view kNoModel = "未挂载用户模型";
constexpr std::string_view kAttachFailed = "用户模型挂载失败，原模型保持不变: ";

// Records the warning of a change that is in place but not confirmed durable.
void report_model_commit(const ModelSaveOutcome& outcome) {
  if (outcome.kind == ModelSaveOutcome::Kind::kCommittedUnconfirmed)
    set_error("用户模型已提交，目录耐久性未确认: " + outcome.error->message);
}

// The engine's attached model; null with "null Engine" or "未挂载用户模型"
// recorded when there is none.
UserModel* attached_model(ImeEngine* engine) {
  if (engine == nullptr) {
    set_error(ime::capi::kNullEngine);
    return nullptr;
  }
  UserModel* model = engine->engine.user_mut();
  if (model == nullptr) set_error(kNoModel);
  return model;
}

std::optional<std::filesystem::path> path_or_absent(const char* path) {
  const auto text = text_or_absent(path);
  if (!text) return std::nullopt;
  return std::filesystem::path(*text);
}

}  // namespace

extern "C" {

int ime_user_attach(ImeEngine* engine, const char* lang, const char* model_path, const char* block_list_path,
                    int fold_case) {
  return ime::capi::guarded(-1, [&] {
    if (engine == nullptr) {
      set_error(ime::capi::kNullEngine);
      return -1;
    }
    auto model = UserModel::create(std::string(text_or_empty(lang)), path_or_absent(model_path),
                                   path_or_absent(block_list_path), false, fold_case != 0);
    if (!model) {
      set_error(std::string(kAttachFailed) + model.error().message);
      return -1;
    }
    engine->engine.set_user(std::move(*model));
    return 0;
  });
}

int ime_user_check_file(const char* lang, const char* model_path) {
  return ime::capi::guarded(-1, [&] {
    const auto path = path_or_absent(model_path);
    if (!path) {
      set_error(std::string(kAttachFailed) + "no model file");
      return -1;
    }
    if (auto model = UserModel::create(std::string(text_or_empty(lang)), path, std::nullopt, false, false);
        !model) {
      set_error(std::string(kAttachFailed) + model.error().message);
      return -1;
    }
    return 0;
  });
}

int ime_user_save(ImeEngine* engine) {
  return ime::capi::guarded(-1, [&] {
    if (engine == nullptr) {
      set_error(ime::capi::kNullEngine);
      return -1;
    }
    const UserModel* model = engine->engine.user();
    if (model == nullptr) return -1;
    const ModelSaveOutcome outcome = model->save();
    if (outcome.kind == ModelSaveOutcome::Kind::kFailed) {
      set_error("用户模型保存失败: " + outcome.error->message);
      return -1;
    }
    report_model_commit(outcome);
    return 0;
  });
}

void ime_user_unlearn(ImeEngine* engine, const char* words) {
  if (engine == nullptr) return;
  ime::capi::guarded([&] {
    if (UserModel* model = engine->engine.user_mut())
      model->unlearn(ime::ctx_split(text_or_empty(words)));
  });
}

void ime_user_reset(ImeEngine* engine) {
  ime::capi::clear_error();
  ime::capi::guarded([&] {
    if (engine == nullptr) {
      set_error(ime::capi::kNullEngine);
      return;
    }
    UserModel* model = engine->engine.user_mut();
    if (model == nullptr) return;
    const ModelSaveOutcome outcome = model->reset();
    if (outcome.kind == ModelSaveOutcome::Kind::kFailed) {
      set_error("用户模型清空失败，原模型保持不变: " + outcome.error->message);
      return;
    }
    report_model_commit(outcome);
  });
}

void ime_user_set_incognito(ImeEngine* engine, int on) {
  if (engine == nullptr) return;
  ime::capi::guarded([&] {
    if (UserModel* model = engine->engine.user_mut()) model->set_incognito(on != 0);
  });
}

char* ime_user_snapshot(const ImeEngine* engine) {
  return ime::capi::guarded<char*>(nullptr, [&] {
    const UserModel* model = engine == nullptr ? nullptr : engine->engine.user();
    return ime::capi::to_c_string(model == nullptr ? std::string() : model->snapshot_json());
  });
}

int ime_user_restore_snapshot(ImeEngine* engine, const char* snapshot_json) {
  return ime::capi::guarded(-1, [&] {
    UserModel* model = attached_model(engine);
    if (model == nullptr) return -1;
    if (!model->restore_snapshot_exact(text_or_empty(snapshot_json))) {
      set_error("本地用户模型快照非法(版本或语种不符)");
      return -1;
    }
    return 0;
  });
}

int ime_user_validate_snapshot(const char* lang, const char* snapshot_json) {
  return ime::capi::guarded(-1, [&] {
    constexpr std::string_view kFailed = "用户模型快照校验失败: ";
    const std::string_view text = text_or_empty(snapshot_json);
    if (text.size() > kMaxSnapshotBytes) {
      set_error(std::string(kFailed) + std::string(kSnapshotTooLarge));
      return -1;
    }
    if (auto valid = UserModel::validate_snapshot(std::string(text_or_empty(lang)), text); !valid) {
      set_error(std::string(kFailed) + valid.error().message);
      return -1;
    }
    return 0;
  });
}

int ime_user_import(ImeEngine* engine, const char* snapshot_json, int merge) {
  return ime::capi::guarded(-1, [&] {
    constexpr std::string_view kFailed = "用户模型导入失败，原模型保持不变: ";
    UserModel* model = attached_model(engine);
    if (model == nullptr) return -1;
    const std::string_view text = text_or_empty(snapshot_json);
    if (text.size() > kMaxSnapshotBytes) {
      set_error(std::string(kFailed) + std::string(kSnapshotTooLarge));
      return -1;
    }
    const ModelSaveOutcome outcome = model->import_snapshot_commit(text, merge != 0);
    if (outcome.kind == ModelSaveOutcome::Kind::kFailed) {
      set_error(std::string(kFailed) + outcome.error->message);
      return -1;
    }
    report_model_commit(outcome);
    return 0;
  });
}

char* ime_user_export(const ImeEngine* engine) {
  return ime::capi::guarded<char*>(nullptr, [&] {
    const UserModel* model = engine == nullptr ? nullptr : engine->engine.user();
    return ime::capi::to_c_string(model == nullptr ? std::string() : model->export_text());
  });
}

}  // extern "C"
