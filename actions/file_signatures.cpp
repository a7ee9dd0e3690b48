#include "actions/file_signatures.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ferrox {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kPdf[] = {"%PDF-"sv};
// An archive of at least one entry, or an empty one (its end record alone).
constexpr std::string_view kZip[] = {"PK\x03\x04"sv, "PK\x05\x06"sv};
constexpr std::string_view kPng[] = {"\x89PNG\r\n\x1A\n"sv};
constexpr std::string_view kJpeg[] = {"\xFF\xD8\xFF"sv};
constexpr std::string_view kGif[] = {"GIF87a"sv, "GIF89a"sv};
constexpr std::string_view k7z[] = {"7z\xBC\xAF\x27\x1C"sv};
// Versions 1.5 to 4 and version 5 share these six bytes.
constexpr std::string_view kRar[] = {"Rar!\x1A\x07"sv};
constexpr std::string_view kGzip[] = {"\x1F\x8B"sv};
constexpr std::string_view kOle2[] = {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv};
constexpr std::string_view kMz[] = {"MZ"sv};
constexpr std::string_view kIsoMedia[] = {"ftyp"sv};
// QuickTime files from before the ISO format may open with any of these atoms.
constexpr std::string_view kQuickTime[] = {"ftyp"sv, "moov"sv, "mdat"sv, "wide"sv, "free"sv, "skip"sv, "pnot"sv};
constexpr std::string_view kMatroska[] = {"\x1A\x45\xDF\xA3"sv};
constexpr std::string_view kRiff[] = {"RIFF"sv};
// Wave files over 4 GiB use the 64-bit forms of the header.
constexpr std::string_view kWave[] = {"RIFF"sv, "RF64"sv, "BW64"sv};
// Some taggers put an ID3 tag in front of the stream.
constexpr std::string_view kFlac[] = {"fLaC"sv, "ID3"sv};
constexpr std::string_view kOgg[] = {"OggS"sv};
constexpr std::string_view kSqlite[] = {"SQLite format 3\0"sv};
constexpr std::string_view kBmp[] = {"BM"sv};
// Classic and BigTIFF, in either byte order.
constexpr std::string_view kTiff[] = {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv};
constexpr std::string_view kPsd[] = {"8BPS"sv};

constexpr FileSignature kSignatures[] = {
    {u"pdf", 0, kPdf},
    {u"zip docx xlsx pptx odt ods odp epub jar apk", 0, kZip},
    {u"png", 0, kPng},
    {u"jpg jpeg", 0, kJpeg},
    {u"gif", 0, kGif},
    {u"7z", 0, k7z},
    {u"rar", 0, kRar},
    {u"gz tgz", 0, kGzip},
    {u"doc xls ppt msi", 0, kOle2},
    {u"exe dll", 0, kMz},
    {u"mp4 m4a", 4, kIsoMedia},
    {u"mov", 4, kQuickTime},
    {u"mkv webm", 0, kMatroska},
    {u"avi webp", 0, kRiff},
    {u"wav", 0, kWave},
    {u"flac", 0, kFlac},
    {u"ogg oga ogv opus", 0, kOgg},
    {u"sqlite sqlite3", 0, kSqlite},
    {u"bmp", 0, kBmp},
    {u"tif tiff", 0, kTiff},
    {u"psd psb", 0, kPsd},
};

char16_t LowerLatin(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameExtension(std::u16string_view listed, std::u16string_view extension) {
  return listed.size() == extension.size() &&
         std::equal(listed.begin(), listed.end(), extension.begin(),
                    [](char16_t a, char16_t b) { return a == LowerLatin(b); });
}

bool Lists(const FileSignature& signature, std::u16string_view extension) {
  std::u16string_view rest = signature.extensions;
  while (!rest.empty()) {
    const std::size_t space = rest.find(u' ');
    if (SameExtension(rest.substr(0, space), extension)) return true;
    if (space == std::u16string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

std::span<const FileSignature> KnownFileSignatures() { return kSignatures; }

std::u16string_view LastExtension(std::u16string_view name) {
  const std::size_t separator = name.find_last_of(u"\\/:");
  const std::u16string_view file = separator == std::u16string_view::npos ? name : name.substr(separator + 1);
  const std::size_t dot = file.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view{} : file.substr(dot + 1);
}

const FileSignature* SignatureForName(std::u16string_view name) {
  const std::u16string_view extension = LastExtension(name);
  if (extension.empty()) return nullptr;
  for (const FileSignature& signature : kSignatures)
    if (Lists(signature, extension)) return &signature;
  return nullptr;
}

bool BlockCarriesSignature(const FileSignature& signature, std::span<const std::uint8_t, kBlockSize> block) {
  return std::any_of(signature.forms.begin(), signature.forms.end(), [&](std::string_view form) {
    return signature.offset + form.size() <= block.size() &&
           std::memcmp(block.data() + signature.offset, form.data(), form.size()) == 0;
  });
}

}  // namespace ferrox
