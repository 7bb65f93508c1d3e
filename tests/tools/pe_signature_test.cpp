// Signatures: embedding into a signed stub cuts its certificate table off and clears the security
// directory, so the launcher is what embedding into the unsigned stub gives; a table that does not
// end the file is only unlinked; the checksum of every launcher written is right.
#include "tools/exe_format/pe_signature.h"

#include <gtest/gtest.h>

#include "tools/exe_format/launcher_resource.h"
#include "tools/exe_format/le_bytes.h"
#include "tools/pe_test_images.h"

namespace tools {
namespace {

using namespace testimages;

constexpr size_t kSecurityDirectory = kOptionalHeader + 96 + 8 * 4;

// The image with a certificate table of size bytes appended at an 8-aligned offset, as signing
// tools add it (zeros before it to align), and the directory pointing at it.
std::vector<uint8_t> Signed(std::vector<uint8_t> image, size_t size = 0x300) {
  image.resize((image.size() + 7) / 8 * 8, 0);
  Put32(image, kSecurityDirectory, static_cast<uint32_t>(image.size()));
  Put32(image, kSecurityDirectory + 4, static_cast<uint32_t>(size));
  for (size_t i = 0; i < size; ++i) image.push_back(static_cast<uint8_t>(0xC0 + i % 7));
  return image;
}

TEST(PeSignature, EmbeddingIntoASignedStubGivesTheUnsignedLauncher) {
  const std::vector<uint8_t> archive = Bytes("ZOLT archive");
  struct Case {
    const char* what;
    std::vector<uint8_t> stub;
  } cases[] = {
      {"resources last", MakeImage({Text(), ResourceSection(UsualResources(), 0x2000)}, 1)},
      {"no resources", MakeImage({Text()}, -1)},
      {"data after the sections", MakeImage({Text()}, -1, Bytes("overlay"))},
      {"checksum set", MakeImage({Text()}, -1, {}, 1)},
  };
  for (const Case& c : cases) {
    EmbedReport plain, fromSigned;
    std::vector<uint8_t> expected = EmbedArchive(c.stub, archive, {}, &plain);
    std::vector<uint8_t> stub = Signed(c.stub);
    ASSERT_TRUE(HasPeSignature(stub)) << c.what;
    std::vector<uint8_t> launcher = EmbedArchive(stub, archive, {}, &fromSigned);
    EXPECT_FALSE(plain.signatureRemoved) << c.what;
    EXPECT_TRUE(fromSigned.signatureRemoved) << c.what;
    EXPECT_FALSE(HasPeSignature(launcher)) << c.what;
    // The zeros that aligned the table stay as data after the sections; nothing else differs.
    expected.resize(launcher.size() >= expected.size() ? launcher.size() : expected.size(), 0);
    PeImage pe = ParsePeImage(launcher);
    Put32(expected, pe.CheckSumOffset(), 0);
    Put32(expected, pe.CheckSumOffset(), ComputePeChecksum(expected, pe.CheckSumOffset()));
    EXPECT_EQ(launcher, expected) << c.what;
    EXPECT_EQ(Get32(launcher, pe.CheckSumOffset()),
              ComputePeChecksum(launcher, pe.CheckSumOffset()))
        << c.what;
  }
}

TEST(PeSignature, TableNotAtTheEndIsOnlyUnlinked) {
  std::vector<uint8_t> image = Signed(MakeImage({Text()}, -1), 0x40);
  image.insert(image.end(), 16, 'T');  // something after the table
  std::vector<uint8_t> copy = image;
  EXPECT_TRUE(RemovePeSignature(copy));
  EXPECT_EQ(copy.size(), image.size());
  EXPECT_FALSE(HasPeSignature(copy));

  // A directory pointing into the sections or beyond the file: unlinked, nothing cut.
  for (uint32_t offset : {0x200u, 0x10000u}) {
    std::vector<uint8_t> odd = MakeImage({Text()}, -1);
    Put32(odd, kSecurityDirectory, offset);
    Put32(odd, kSecurityDirectory + 4, 0x100);
    const size_t size = odd.size();
    EXPECT_TRUE(RemovePeSignature(odd)) << offset;
    EXPECT_EQ(odd.size(), size) << offset;
    EXPECT_FALSE(HasPeSignature(odd)) << offset;
  }
  std::vector<uint8_t> unsigned_ = MakeImage({Text()}, -1);
  EXPECT_FALSE(RemovePeSignature(unsigned_));
}

}  // namespace
}  // namespace tools
