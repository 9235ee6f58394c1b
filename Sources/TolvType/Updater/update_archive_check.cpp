#include "TolvType/Updater/update_archive_check.h"

#include <memory>

#include <openssl/evp.h>
#include <QByteArray>

#include "TolvCore/Foundation/sha256_hasher.h"

namespace tolv::app {
namespace {

std::optional<QByteArray> base64(std::string_view text) {
  auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

bool verifiesEd25519(std::string_view message, const QByteArray& signature, const QByteArray& key) {
  using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
  using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
  const Key publicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                  reinterpret_cast<const unsigned char*>(key.constData()),
                                                  static_cast<std::size_t>(key.size())),
                      EVP_PKEY_free);
  if (!publicKey) return false;
  const Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
    return false;
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<std::size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

std::optional<std::string> checkUpdateArchive(std::string_view archive, const AppcastItem& item,
                                              std::string_view publicKeyBase64) {
  if (item.length != 0 && archive.size() != item.length) return std::string(kArchiveSizeMismatch);
  core::Sha256Hasher hasher;
  hasher.update(archive);
  if (hasher.finishHex() != item.sha256) return std::string(kArchiveDigestMismatch);
  const auto key = base64(publicKeyBase64);
  if (!key || key->size() != 32) return std::string(kUpdateKeyInvalid);
  const auto signature = base64(item.signature);
  if (!signature || signature->size() != 64 || !verifiesEd25519(archive, *signature, *key)) {
    return std::string(kArchiveSignatureInvalid);
  }
  return std::nullopt;
}

}  // namespace tolv::app
