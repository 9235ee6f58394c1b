#include "owner/writer_ownership/installation_id.h"

#include <string>

#include "text/utf8.h"
#include "user/user_model/model_write.h"

namespace ime::writer_ownership {

IoResult<Bytes32> parse_identity_file(std::string_view bytes) {
  if (!utf8::is_valid(bytes)) return model_storage::invalid_data(user_model::kNotUtf8);
  if (bytes.ends_with('\n')) bytes.remove_suffix(1);
  const std::optional<Bytes32> id = digest_from_hex(bytes);
  if (!id) return model_storage::invalid_data("invalid local installation identity");
  return *id;
}

IoResult<LocalInstallationId> LocalInstallationId::load_or_create(const std::filesystem::path& path) {
  LocalInstallationId installation;
  IME_TRY_ASSIGN(canonical, canonical_destination(path));
  installation.path = std::move(canonical);
  IME_TRY_ASSIGN(lock, acquire_lock(sibling(installation.path, ".lock")));
  IME_TRY_ASSIGN(bytes, model_storage::read_published_bytes(installation.path));
  if (!bytes) {
    IME_TRY_ASSIGN(id, random_tag());
    IME_TRY(write_durable(installation.path, to_hex(id) + "\n"));
    installation.id = id;
    return installation;
  }
  IME_TRY_ASSIGN(id, parse_identity_file(*bytes));
  installation.id = id;
  return installation;
}

}  // namespace ime::writer_ownership
