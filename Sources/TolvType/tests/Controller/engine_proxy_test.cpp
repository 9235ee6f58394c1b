/*
 * Queries an engine proxy for a language whose engine cannot be loaded and checks that it degrades
 * instead of failing. Completion, correction and prediction give empty lists, while the Chinese
 * analysis returns an error, so its caller can tell a missing engine from a search without
 * results.
 */
#include "TolvType/Controller/engine_proxy.h"

#include <gtest/gtest.h>

#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::Language;

using EngineProxyTest = ControllerTest;

TEST_F(EngineProxyTest, WithoutALoadableEngineQueriesAreEmptyAndOnlyTheChineseAnalysisFails) {
  for (const Language language : {Language::mnCyrl, Language::zh}) {
    SCOPED_TRACE(core::languageCode(language));
    EngineProxy proxy(language, registry);
    EXPECT_TRUE(proxy.complete("ab", {}, 5).empty());
    EXPECT_TRUE(proxy.correct("ab", {}, 5).empty());
    EXPECT_TRUE(proxy.predict({}, 5).empty());
    EXPECT_EQ(proxy.nativeOwner(), nullptr);
    EXPECT_EQ(proxy.queryModelIdentity(), std::nullopt);
    EXPECT_FALSE(proxy.isReadyForSynchronousQuery());
    core::ChineseAnalysisRequest request;
    request.keys = "nihao";
    request.desiredCount = 5;
    const auto page = proxy.zhAnalyze(request, std::nullopt, nullptr);
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error().failure(), core::ChineseQueryFailure::unavailable);
    // Nothing is returned to check; the call only has to get through without an engine to pass the
    // request on to.
    proxy.unlearn(std::vector<std::string>{"ab"}, std::nullopt);
  }
}

}  // namespace
}  // namespace tolv::app::testing
