// Display formats, the CP950 codec of the transmitter's texts and the
// inspected-count rule of the product-data write.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "connection/codecs/cp950.h"
#include "connection/codecs/display_formats.h"
#include "connection/product/product_data.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

// TwoDecimals and FourDecimals round to fixed places, so -0.004 shows as "0.00" with no sign.
// General prints the float's exact binary value to fifteen significant digits, so 0.1f shows its
// error and 6000 loses its trailing zeros.
TEST(DisplayFormats, NumbersAsTheWindowShowsThem) {
  EXPECT_EQ(TwoDecimals(25.7f), "25.70");
  EXPECT_EQ(TwoDecimals(-0.004f), "0.00");
  EXPECT_EQ(FourDecimals(0.90909f), "0.9091");
  EXPECT_EQ(General(0.1f), "0.100000001490116");
  EXPECT_EQ(General(6000.0f), "6000");
  EXPECT_EQ(Unsigned(65535), "65535");
  EXPECT_EQ(Unsigned(4000000000u), "4000000000");
}

// GaugeProgress is 100 minus the percent, truncated toward zero. For example, 25.7 gives 74.3, cut
// to 74; -5.5 gives 105.5, cut to 105; 100.3 gives -0.3, cut to 0. NaN still gives 0 and infinity
// gives -1000000.
TEST(DisplayFormats, GaugesShowTheEmptyPartTruncatedTowardZero) {
  struct Case {
    float percent;
    int progress;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c : {Case{25.7f, 74}, Case{0.0f, 100}, Case{99.99f, 0}, Case{100.3f, 0},
                        Case{-5.5f, 105}, Case{150.0f, -50}, Case{nan, 0}, Case{inf, -1000000}}) {
    EXPECT_EQ(GaugeProgress(c.percent), c.progress) << c.percent;
  }
}

// BaudRateIndex gives a rate's place in this seven-entry list and nothing for any other value.
// 115200 wraps to 49664 in the cast and is refused like 9601. FilterLevelIndex truncates to tens,
// so 70 and 75 both give 7.
TEST(DisplayFormats, SelectorIndexesOfRateAndFilterRegisters) {
  const uint16_t rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(BaudRateIndex(rates[i]), i);
  EXPECT_FALSE(BaudRateIndex(static_cast<uint16_t>(115200)));
  EXPECT_FALSE(BaudRateIndex(0));
  EXPECT_FALSE(BaudRateIndex(9601));
  EXPECT_EQ(FilterLevelIndex(70), 7);
  EXPECT_EQ(FilterLevelIndex(75), 7);
  EXPECT_EQ(FilterLevelIndex(100), 10);
}

TEST(Cp950, EncodesAsciiAndTraditionalChinese) {
  EXPECT_EQ(EncodeCp950(QStringLiteral("TDR6-CA-1")), std::string("TDR6-CA-1"));
  EXPECT_EQ(EncodeCp950(QStringLiteral("型號")), std::string("\xAB\xAC\xB8\xB9"));
  // Four characters, eight bytes: the limits count bytes.
  EXPECT_EQ(EncodeCp950(QStringLiteral("產品名稱"))->size(), 8u);
  // An empty text encodes to an empty string, not to a refusal.
  EXPECT_EQ(EncodeCp950(QString()), std::string());
}

TEST(Cp950, RefusesTextsItCannotHold) {
  // One character outside CP950 refuses the whole text, even when every other character would
  // encode.
  EXPECT_FALSE(EncodeCp950(QStringLiteral("한국")));
  EXPECT_FALSE(EncodeCp950(QStringLiteral("ABC😀")));
  EXPECT_FALSE(EncodeCp950(QStringLiteral("型號 ü")));
}

// Anything after the first zero byte is dropped. A byte that cannot start a character, and a lead
// byte with no trail byte, each become one U+FFFD.
TEST(Cp950, DecodesUpToTheFirstZeroAndMarksWhatIsNotCp950) {
  using namespace std::string_view_literals;
  EXPECT_EQ(DecodeCp950("V2.13R\0\0"sv), "V2.13R");
  EXPECT_EQ(DecodeCp950("\xAB\xAC\xB8\xB9-A1\0junk"sv), QStringLiteral("型號-A1"));
  EXPECT_EQ(DecodeCp950("AB\xFF" "C"sv), QStringLiteral("AB\uFFFDC"));
  EXPECT_EQ(DecodeCp950("AB\xAB"sv), QStringLiteral("AB\uFFFD"));  // cut-off character
  EXPECT_EQ(DecodeCp950(""sv), QString());
}

// Surrounding blanks are trimmed and an empty count counts as zero. Text that is not an integer
// raises EConvertError instead of restarting the count.
TEST(InspectedCount, AddsOneAndStartsAnEmptyBatchAtOne) {
  EXPECT_EQ(NextInspectedCount(QString()), "1");
  EXPECT_EQ(NextInspectedCount(QStringLiteral("  ")), "1");
  EXPECT_EQ(NextInspectedCount(QStringLiteral("41")), "42");
  EXPECT_EQ(NextInspectedCount(QStringLiteral(" 9 ")), "10");
  EXPECT_THROW(NextInspectedCount(QStringLiteral("abc")), EConvertError);
}

}  // namespace
}  // namespace tavro
