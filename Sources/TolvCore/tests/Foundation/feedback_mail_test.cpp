#include "TolvCore/Foundation/feedback_mail.h"

#include <string>

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tolv::core {
namespace {

TEST(FeedbackMail, SubjectNamesVersionAndBuild) {
  EXPECT_EQ(FeedbackMail::subject("2.4.1", 318), "TolvType macOS 反馈(v2.4.1 构建 318)");
}

TEST(FeedbackMail, BodyHasThePromptThenOneLinePerEnvironmentValue) {
  const auto body = FeedbackMail::body({"14.5", "ime_core 0.10.0", "zh", "system", "diag: ok"});
  EXPECT_EQ(body,
            "请在这里描述你遇到的问题或建议(补充复现步骤会让定位快很多):\n\n\n\n"
            "──────── 以下为自动附带的环境信息,请保留 ────────\n"
            "系统:14.5\n引擎:ime_core 0.10.0\n当前语种:zh\n界面语言:system\ndiag: ok");
}

TEST(FeedbackMail, ClipboardTemplatePutsAnEmptyLineBeforeTheBody) {
  EXPECT_EQ(FeedbackMail::clipboardTemplate("S", "line 1\nline 2", "a@b.cn"), "收件人:a@b.cn\n主题:S\n\nline 1\nline 2");
}

TEST(FeedbackMail, MailtoLinkPercentEncodesEveryDelimiter) {
  struct Case {
    const char* name;
    std::string text;
    std::string encoded;  // as Python's urllib.parse.quote(text with CR LF breaks, safe="") gives it
  };
  const Case cases[] = {
      {"space", "a b", "a%20b"},
      {"ampersand and question mark", "R&D?", "R%26D%3F"},
      {"percent", "100%", "100%25"},
      {"line feed", "línea\nzwei", "l%C3%ADnea%0D%0Azwei"},
      {"chinese", "反馈 v1.0", "%E5%8F%8D%E9%A6%88%20v1.0"},
      {"equals, hash and plus", "x=1#y+z", "x%3D1%23y%2Bz"},
      {"tab", "tab\there", "tab%09here"},
      {"carriage returns", "crlf\r\nlone\r", "crlf%0D%0Alone%0D%0A"},
      {"unreserved", "A-z_0.9~", "A-z_0.9~"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto url = FeedbackMail::mailtoURL(c.text, c.text, "feedback@sarvelun.cn");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(*url, "mailto:feedback@sarvelun.cn?subject=" + c.encoded + "&body=" + c.encoded);

    // A URL parser gives the texts back, with CR LF line breaks.
    const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    ASSERT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed.scheme(), "mailto");
    EXPECT_EQ(parsed.path(), "feedback@sarvelun.cn");
    const QUrlQuery query(parsed);
    const auto expected = QString::fromStdString(c.text).replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), expected);
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), expected);
  }
}

TEST(FeedbackMail, MailtoLinkOfTheFullDraftDecodesToTheDraft) {
  const auto subject = FeedbackMail::subject("2.4.1", 318);
  const auto body = FeedbackMail::body({"14.5", "ime_core 0.10.0", "mn_cyrl", "en", "a&b=c?d%"});
  const auto url = FeedbackMail::mailtoURL(subject, body, FeedbackMail::address);
  ASSERT_TRUE(url.has_value());
  const QUrlQuery query(QUrl(QString::fromStdString(*url)));
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), subject);
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).replace("\r\n", "\n").toStdString(), body);
  EXPECT_EQ(query.queryItems().size(), 2);
}

TEST(FeedbackMail, MailtoLinkRefusesTextThatIsNotUtf8) {
  EXPECT_FALSE(FeedbackMail::mailtoURL("bad \xff", "body", "a@b.cn").has_value());
  EXPECT_FALSE(FeedbackMail::mailtoURL("subject", "\xc3", "a@b.cn").has_value());
  EXPECT_FALSE(FeedbackMail::mailtoURL("subject", "body", "a\xe4@b.cn").has_value());
}

TEST(FeedbackMail, MailtoLinkEncodesTheAddressButKeepsItsAt) {
  EXPECT_EQ(FeedbackMail::mailtoURL("", "", "a b?c@d.cn"), "mailto:a%20b%3Fc@d.cn?subject=&body=");
}

}  // namespace
}  // namespace tolv::core
