/*
 * Refreshes a reader's engine from its model's file, handing on a disk stamp only if the stamps on
 * both sides of the read agree, so that text is not paired with the stamp of a changed file.
 */
#include "owner/engine_owner/published_read.h"

#include <utility>

namespace ime::engine_owner {

Result<PublishedRead, OwnerError> read_published(engine::Engine& engine) {
  const user_model::UserModel& model = *engine.user();
  const std::filesystem::path& path = *model.model().attachment;
  const auto before = writer_ownership::stat_read_only_stamp(path);
  auto published = model.read_published_snapshot();
  if (!published) return OwnerError::storage(model_storage::other_error(published.error().message));
  const auto after = writer_ownership::stat_read_only_stamp(path);
  PublishedRead read;
  if (before && after && *before == *after) read.stamp = before;
  read.text = published->bytes;
  // Compared before set_user replaces the model that `model` refers to.
  read.replaced = !published->model.same_published_values(model);
  if (read.replaced) engine.set_user(std::move(published->model));
  return read;
}

}  // namespace ime::engine_owner
