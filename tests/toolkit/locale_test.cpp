// No process locale may change a result: a host running in a German or French locale writes and reads
// numbers with "." all the same.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "choice_list.h"
#include "numbers.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

class CommaLocaleTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current != nullptr ? current : "C";
    // POSIX names first, then the names the Windows C runtime knows.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "fr_FR.UTF-8", "fr_FR.utf8", "fr_FR",
                             "German_Germany.1252", "German", "French_France.1252", "French"}) {
      if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        return;
      }
    }
    std::setlocale(LC_ALL, saved_.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }

  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
  std::string saved_;
};

TEST_F(CommaLocaleTest, NumbersKeepTheDecimalPoint) {
  EXPECT_EQ(readReal("1.5"), 1.5);
  EXPECT_EQ(readReal("1,5"), 1.0);
  EXPECT_EQ(readReal(" -2.5d1"), -25.0);
  EXPECT_EQ(readReal("0.1"), 0.1);
  EXPECT_EQ(readInteger(" 0x1F"), 31);
  EXPECT_EQ(readInteger("1.234"), 1);
  EXPECT_EQ(floatToText(0.5f), "0.5");
  EXPECT_EQ(floatToText(-123.456f), "-123.4560013");
  EXPECT_EQ(floatToText(0.05f), "5.000000075e-002");
  EXPECT_EQ(floatToText(1e10f), "1.e+010");
  EXPECT_EQ(integerToText(-1234567), "-1234567");
  EXPECT_TRUE(textToBool("0.5"));
  EXPECT_FALSE(textToBool("0,5"));
  EXPECT_EQ(static_cast<float>(readReal(floatToText(1.0f / 3.0f))), 1.0f / 3.0f);
}

TEST_F(CommaLocaleTest, TextsKeepTheirBytes) {
  // A Latin-1 or UTF-8 locale knows more letters and blanks than ASCII; none of them count here.
  EXPECT_EQ(lowerText("\xC9\xC4Z"), "\xC9\xC4z");
  EXPECT_EQ(cleanText("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_EQ(parseTextChoices("\xC9t\xC9,\xE9t\xE9", {.cleanValues = true}).findKey("\xE9T\xE9"), 1);
}

}  // namespace
}  // namespace zol
