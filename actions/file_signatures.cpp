/*
 * Decides from a file name which signature its decrypted first block should carry, and tests a
 * block for it. SignatureForName takes the name's last extension and compares it, without regard
 * to Latin case, against each entry's extension list in table order, returning the first entry
 * that lists it. BlockCarriesSignature then looks for any of that entry's forms at the entry's
 * offset. All tables are constant and shared by every call.
 */
#include "actions/file_signatures.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ferrox {
namespace {

using namespace std::string_view_literals;

// Each array holds the forms of one type's signature; the table entry below names the offset they
// stand at.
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
// The literal operator keeps the embedded NUL, so this form is sixteen bytes and fills a whole
// block at offset 0.
constexpr std::string_view kSqlite[] = {"SQLite format 3\0"sv};
constexpr std::string_view kBmp[] = {"BM"sv};
// Classic and BigTIFF, in either byte order.
constexpr std::string_view kTiff[] = {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv};
constexpr std::string_view kPsd[] = {"8BPS"sv};

// Listed extensions must be lower case, since only the name's side is lowered before comparing.
constexpr std::u16string_view kPdfNames[] = {u"pdf"};
constexpr std::u16string_view kZipNames[] = {u"zip", u"docx", u"xlsx", u"pptx", u"odt",
                                             u"ods", u"odp", u"epub", u"jar", u"apk"};
constexpr std::u16string_view kPngNames[] = {u"png"};
constexpr std::u16string_view kJpegNames[] = {u"jpg", u"jpeg"};
constexpr std::u16string_view kGifNames[] = {u"gif"};
constexpr std::u16string_view k7zNames[] = {u"7z"};
constexpr std::u16string_view kRarNames[] = {u"rar"};
constexpr std::u16string_view kGzipNames[] = {u"gz", u"tgz"};
constexpr std::u16string_view kOle2Names[] = {u"doc", u"xls", u"ppt", u"msi"};
constexpr std::u16string_view kMzNames[] = {u"exe", u"dll"};
constexpr std::u16string_view kIsoMediaNames[] = {u"mp4", u"m4a"};
constexpr std::u16string_view kQuickTimeNames[] = {u"mov"};
constexpr std::u16string_view kMatroskaNames[] = {u"mkv", u"webm"};
constexpr std::u16string_view kRiffNames[] = {u"avi", u"webp"};
constexpr std::u16string_view kWaveNames[] = {u"wav"};
constexpr std::u16string_view kFlacNames[] = {u"flac"};
constexpr std::u16string_view kOggNames[] = {u"ogg", u"oga", u"ogv", u"opus"};
constexpr std::u16string_view kSqliteNames[] = {u"sqlite", u"sqlite3"};
constexpr std::u16string_view kBmpNames[] = {u"bmp"};
constexpr std::u16string_view kTiffNames[] = {u"tif", u"tiff"};
constexpr std::u16string_view kPsdNames[] = {u"psd", u"psb"};

// Searched front to back, and the first entry listing the extension wins; no extension stands in
// two lists, so the order does not decide a match. Forms such as "RIFF" or "ftyp" repeat across
// entries because their extensions tell them apart.
constexpr FileSignature kSignatures[] = {
    {kPdfNames, 0, kPdf},
    {kZipNames, 0, kZip},
    {kPngNames, 0, kPng},
    {kJpegNames, 0, kJpeg},
    {kGifNames, 0, kGif},
    {k7zNames, 0, k7z},
    {kRarNames, 0, kRar},
    {kGzipNames, 0, kGzip},
    {kOle2Names, 0, kOle2},
    {kMzNames, 0, kMz},
    {kIsoMediaNames, 4, kIsoMedia},
    {kQuickTimeNames, 4, kQuickTime},
    {kMatroskaNames, 0, kMatroska},
    {kRiffNames, 0, kRiff},
    {kWaveNames, 0, kWave},
    {kFlacNames, 0, kFlac},
    {kOggNames, 0, kOgg},
    {kSqliteNames, 0, kSqlite},
    {kBmpNames, 0, kBmp},
    {kTiffNames, 0, kTiff},
    {kPsdNames, 0, kPsd},
};

// Only A to Z are lowered; other letters, Cyrillic included, stay as they are.
char16_t LowerLatin(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Sizes are compared first, so std::equal never reads past the extension; "PDF" matches "pdf", and
// "pdfx" does not.
bool SameExtension(std::u16string_view listed, std::u16string_view extension) {
  return listed.size() == extension.size() &&
         std::equal(listed.begin(), listed.end(), extension.begin(),
                    [](char16_t a, char16_t b) { return a == LowerLatin(b); });
}

bool Lists(const FileSignature& signature, std::u16string_view extension) {
  return std::any_of(signature.extensions.begin(), signature.extensions.end(),
                     [&](std::u16string_view listed) { return SameExtension(listed, extension); });
}

}  // namespace

std::span<const FileSignature> KnownFileSignatures() { return kSignatures; }

// The file part keeps only the text after the last separator, so a dot in a folder name never
// counts: "C:\v1.2\readme" gives empty, "a.tar.gz" gives "gz", and "name." gives empty too.
std::u16string_view LastExtension(std::u16string_view name) {
  const std::size_t separator = name.find_last_of(u"\\/:");
  const std::u16string_view file = separator == std::u16string_view::npos ? name : name.substr(separator + 1);
  const std::size_t dot = file.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view{} : file.substr(dot + 1);
}

const FileSignature* SignatureForName(std::u16string_view name) {
  const std::u16string_view extension = LastExtension(name);
  // A name without an extension, or one ending in a full stop, has no type to check.
  if (extension.empty()) return nullptr;
  for (const FileSignature& signature : kSignatures)
    if (Lists(signature, extension)) return &signature;
  return nullptr;
}

bool BlockCarriesSignature(const FileSignature& signature, std::span<const std::uint8_t, kBlockSize> block) {
  return std::any_of(signature.forms.begin(), signature.forms.end(), [&](std::string_view form) {
    // The bound test keeps memcmp inside the block: a form matches only when the offset plus its
    // length is at most 16; for example, "ftyp" at offset 4 ends at byte 8.
    return signature.offset + form.size() <= block.size() &&
           std::memcmp(block.data() + signature.offset, form.data(), form.size()) == 0;
  });
}

}  // namespace ferrox
