// Base64 against the test vectors of RFC 4648.

#include "export/base64.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : vectors) {
    SCOPED_TRACE(plain);
    // Text already in the string must survive, as the function appends.
    std::string out = "head:";
    append_base64(out, plain);
    EXPECT_EQ(out, std::string("head:") + encoded);
  }
  std::string high;
  // The explicit length keeps the zero byte, where a plain literal would end; the sextets are 63,
  // 63, 56 and 0.
  append_base64(high, std::string("\xff\xfe\x00", 3));
  EXPECT_EQ(high, "//4A");
}

}  // namespace
