#include "TolvType/Updater/feed_updater.h"

#include <utility>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvType/Updater/appcast.h"
#include "TolvType/Updater/update_archive_check.h"

namespace tolv::app {
namespace {

// A feed is a few kilobytes; an archive is refused past this size.
constexpr qint64 kMaximumFeedBytes = 4 * 1024 * 1024;
constexpr qint64 kMaximumArchiveBytes = 1024LL * 1024 * 1024;

QNetworkRequest requestFor(const QUrl& url) {
  QNetworkRequest request(url);
  // A redirect may not leave https for plain http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return request;
}

}  // namespace

FeedUpdater::FeedUpdater(UpdaterUserDriver& driver, UpdaterDelegate& delegate, QNetworkAccessManager& network,
                         platform::Scheduler& clock, std::string publicKeyBase64, std::int64_t localBuild)
    : driver_(driver),
      delegate_(delegate),
      network_(network),
      clock_(clock),
      publicKey_(std::move(publicKeyBase64)),
      localBuild_(localBuild) {}

FeedUpdater::~FeedUpdater() {
  *alive_ = false;
  if (backgroundTask_) clock_.cancel(*backgroundTask_);
  if (reply_) reply_->abort();
}

std::optional<std::string> FeedUpdater::startUpdater() {
  const auto key = QByteArray::fromBase64Encoding(QByteArray::fromStdString(publicKey_),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  if (!key || key.decoded.size() != 32) return std::string(kUpdateKeyInvalid);
  if (!started_) {
    started_ = true;
    if (automatic_) scheduleBackgroundCheck(kFirstBackgroundCheck);
  }
  return std::nullopt;
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on) {
  automatic_ = on;
  if (!on && backgroundTask_) {
    clock_.cancel(*backgroundTask_);
    backgroundTask_.reset();
  } else if (on && started_ && !backgroundTask_) {
    scheduleBackgroundCheck(kFirstBackgroundCheck);
  }
}

void FeedUpdater::scheduleBackgroundCheck(std::chrono::milliseconds delay) {
  if (backgroundTask_) clock_.cancel(*backgroundTask_);
  backgroundTask_ = clock_.postAfter(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
    const auto living = alive.lock();
    if (!living || !*living) return;
    backgroundTask_.reset();
    if (!automatic_) return;
    scheduleBackgroundCheck(kBackgroundInterval);
    if (!cycle_) runCycle(UpdateCheck::background);
  });
}

void FeedUpdater::checkForUpdates() {
  if (cycle_) {
    driver_.showUpdateInFocus();
    return;
  }
  runCycle(UpdateCheck::userInitiated);
}

void FeedUpdater::runCycle(UpdateCheck check) {
  cycle_ = Cycle{check, nextCycle_++, check == UpdateCheck::userInitiated};
  if (!delegate_.mayPerform(check)) {
    finishCycle(std::string(kCancelled));
    return;
  }
  if (check == UpdateCheck::userInitiated) {
    driver_.showUserInitiatedUpdateCheck([this, alive = std::weak_ptr<bool>(alive_), id = cycle_->id] {
      const auto living = alive.lock();
      if (living && *living && cycle_ && cycle_->id == id) cancel();
    });
  }
  fetchFeed();
}

void FeedUpdater::watch(QNetworkReply* reply, std::function<void(QNetworkReply&)> then) {
  reply_ = reply;
  QObject::connect(
      reply, &QNetworkReply::finished, reply,
      [this, reply, alive = std::weak_ptr<bool>(alive_), id = cycle_->id, then = std::move(then)] {
        reply->deleteLater();
        const auto living = alive.lock();
        if (!living || !*living || !cycle_ || cycle_->id != id) return;
        then(*reply);
      });
}

void FeedUpdater::fetchFeed() {
  const auto address = core::acceptedServiceAddress(delegate_.feedURLString());
  if (!address) {
    fail(std::string(kBadFeedAddress));
    return;
  }
  auto* reply = network_.get(requestFor(*address));
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaximumFeedBytes) reply->abort();
  });
  watch(reply, [this](QNetworkReply& arrived) { feedArrived(arrived); });
}

void FeedUpdater::feedArrived(QNetworkReply& reply) {
  if (reply.error() != QNetworkReply::NoError) {
    fail(reply.errorString().toStdString());
    return;
  }
  const QByteArray body = reply.readAll();
  const auto items =
      Appcast::parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  if (!items) {
    fail(std::string(kBadFeed));
    return;
  }
  const auto item = Appcast::newest(*items, localBuild_);
  if (!item) {
    if (cycle_->check != UpdateCheck::userInitiated) {
      finishCycle(std::nullopt);
      return;
    }
    driver_.showUpdateNotFound(std::string(kNoUpdate), [this, alive = std::weak_ptr<bool>(alive_)] {
      if (const auto living = alive.lock(); living && *living) finishCycle(std::nullopt);
    });
    return;
  }
  offer(*item);
}

void FeedUpdater::offer(const AppcastItem& item) {
  cycle_->visible = true;
  driver_.showUpdateFound(
      item, UpdateStage::notDownloaded,
      [this, alive = std::weak_ptr<bool>(alive_), id = cycle_->id, item](UpdateChoice choice) {
        const auto living = alive.lock();
        if (!living || !*living || !cycle_ || cycle_->id != id) return;
        if (choice == UpdateChoice::install) {
          download(item);
        } else {
          finishCycle(std::nullopt);
        }
      });
}

void FeedUpdater::download(AppcastItem item) {
  const auto address = core::acceptedServiceAddress(item.url);
  if (!address) {
    fail(std::string(kBadFeedAddress));
    return;
  }
  driver_.showDownloadInitiated([this, alive = std::weak_ptr<bool>(alive_), id = cycle_->id] {
    const auto living = alive.lock();
    if (living && *living && cycle_ && cycle_->id == id) cancel();
  });
  auto* reply = network_.get(requestFor(*address));
  auto reported = std::make_shared<std::pair<bool, qint64>>(false, 0);  // (length told, bytes told)
  QObject::connect(
      reply, &QNetworkReply::downloadProgress, reply, [this, reply, reported](qint64 received, qint64 total) {
        if (received > kMaximumArchiveBytes) {
          reply->abort();
          return;
        }
        if (!reported->first && total > 0) {
          reported->first = true;
          driver_.showDownloadDidReceiveExpectedContentLength(static_cast<std::uint64_t>(total));
        }
        if (received > reported->second) {
          driver_.showDownloadDidReceiveData(static_cast<std::uint64_t>(received - reported->second));
          reported->second = received;
        }
      });
  watch(reply, [this, item](QNetworkReply& arrived) { archiveArrived(arrived, item); });
}

void FeedUpdater::archiveArrived(QNetworkReply& reply, const AppcastItem& item) {
  if (reply.error() != QNetworkReply::NoError) {
    fail(reply.errorString().toStdString());
    return;
  }
  const QByteArray archive = reply.readAll();
  if (const auto refusal =
          checkUpdateArchive(std::string_view(archive.constData(), static_cast<std::size_t>(archive.size())),
                             item, publicKey_)) {
    fail(*refusal);
    return;
  }
  driver_.showDownloadDidStartExtractingUpdate();
  driver_.showExtractionReceivedProgress(1);
  driver_.showReadyToInstallAndRelaunch(
      [this, alive = std::weak_ptr<bool>(alive_), id = cycle_->id](UpdateChoice) {
        const auto living = alive.lock();
        if (!living || !*living || !cycle_ || cycle_->id != id) return;
        // The verified archive is where this build stops.
        core::Log::info(core::Log::Category::panel, std::string(kNotInstalled));
        driver_.dismissUpdateInstallation();
        finishCycle(std::nullopt);
      });
}

void FeedUpdater::fail(const std::string& error) {
  // A background check the user has not seen yet ends quietly.
  if (!cycle_->visible) {
    finishCycle(error);
    return;
  }
  driver_.showUpdaterError(error, [this, alive = std::weak_ptr<bool>(alive_), id = cycle_->id, error] {
    const auto living = alive.lock();
    if (living && *living && cycle_ && cycle_->id == id) finishCycle(error);
  });
}

void FeedUpdater::cancel() {
  if (reply_) reply_->abort();
  finishCycle(std::string(kCancelled));
}

void FeedUpdater::finishCycle(const std::optional<std::string>& error) {
  if (!cycle_) return;
  const auto check = cycle_->check;
  cycle_.reset();
  delegate_.didFinishUpdateCycle(check, error);
}

}  // namespace tolv::app
