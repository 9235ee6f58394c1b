#include "TolvCore/Foundation/device_identity.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Settings/user_defaults.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

class DeviceIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = fs::temp_directory_path() / ("device-identity-" + std::to_string(getpid()) + ".ini");
    fs::remove(file);
    defaults = std::make_shared<platform::UserDefaults>(file);
  }
  void TearDown() override {
    fs::remove(file);
    fs::remove(file.string() + ".lock");
  }

  fs::path file;
  std::shared_ptr<platform::UserDefaults> defaults;
};

TEST_F(DeviceIdentityTest, MakesOneLowerCaseIdentifierAndKeepsIt) {
  const auto id = DeviceIdentity::id(*defaults);
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << id;
  EXPECT_EQ(defaults->string(DeviceIdentity::idKey), id);
  EXPECT_EQ(DeviceIdentity::id(*defaults), id);
  // Another process reading the same file sees the same identifier.
  platform::UserDefaults other(file);
  EXPECT_EQ(DeviceIdentity::id(other), id);
}

TEST_F(DeviceIdentityTest, ReplacesOnlyAMissingOrEmptyStoredIdentifier) {
  ASSERT_TRUE(defaults->set(DeviceIdentity::idKey, ""));
  const auto made = DeviceIdentity::id(*defaults);
  EXPECT_EQ(made.size(), 36U);

  ASSERT_TRUE(defaults->set(DeviceIdentity::idKey, "0A1B2C3D-AAAA-BBBB-CCCC-DDDDEEEEFFFF"));
  EXPECT_EQ(DeviceIdentity::id(*defaults), "0A1B2C3D-AAAA-BBBB-CCCC-DDDDEEEEFFFF");

  ASSERT_TRUE(defaults->remove(DeviceIdentity::idKey));
  const auto remade = DeviceIdentity::id(*defaults);
  EXPECT_NE(remade, made);
  EXPECT_EQ(remade.size(), 36U);
}

TEST_F(DeviceIdentityTest, ConcurrentFirstCallsAgreeOnOneIdentifier) {
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (auto& result : seen) {
    threads.emplace_back([&result, this] {
      platform::UserDefaults own(file);
      result = DeviceIdentity::id(own);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1U);
  EXPECT_EQ(defaults->string(DeviceIdentity::idKey), seen.front());
}

TEST(DeviceIdentity, RegistrationPayloadHasExactlyTheFourKeys) {
  const auto payload = DeviceIdentity::registrationPayload();
  ASSERT_EQ(payload.size(), 4U);
  EXPECT_EQ(payload.at("platform"), "linux");
  EXPECT_EQ(payload.at("device_id"), DeviceIdentity::id());
  EXPECT_EQ(payload.at("name"), DeviceIdentity::name());
  EXPECT_EQ(payload.at("model"), DeviceIdentity::model());
  EXPECT_FALSE(payload.at("name").empty());
  EXPECT_FALSE(payload.at("model").empty());
}

TEST(DeviceIdentity, ModelFallsBackOnlyWhenTheHardwareGivesNone) {
  const auto hardware = DeviceIdentity::hardwareModel();
  EXPECT_EQ(DeviceIdentity::model(), hardware.empty() ? "Mac" : hardware);
}

}  // namespace
}  // namespace tolv::core
