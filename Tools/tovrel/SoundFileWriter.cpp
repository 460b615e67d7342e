/*
 * Encodes blocks of interleaved doubles through libsndfile and hands the bytes to a ByteSink. The
 * constructor picks the container and opens the encoder, write() takes the samples, and finish()
 * closes the encoder and settles which format was written. libsndfile calls back into the static
 * io functions with the writer as their argument; these move the sink and keep position and
 * extent, from which the file's size is judged. The destructor closes an encoder that finish() did
 * not, which can still write, so the sink must outlive the writer.
 */
#include "SoundFileWriter.h"

#include "OutputFormat.h"
#include "ToolError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovrel
{

namespace
{

// The most that a 32-bit size field counts, in bytes.
constexpr uint64_t kMax32BitSize = 0xFFFFFFFFu;
// What a header takes at most beside the samples, for the check before writing.
constexpr uint64_t kHeaderRoom = 4096;

int majorOf(int format)
{
  return format & SF_FORMAT_TYPEMASK;
}

int subtypeOf(int format)
{
  return format & SF_FORMAT_SUBMASK;
}

// Containers whose headers give the size of the samples in 32 bits.
bool has32BitSizes(int format)
{
  switch (majorOf(format))
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_AIFF:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_AU:
    return true;
  default:
    return false;
  }
}

// Only these two subtypes carry NaN and infinity; for others write() replaces them first.
bool hasNonFinite(int format)
{
  return subtypeOf(format) == SF_FORMAT_FLOAT || subtypeOf(format) == SF_FORMAT_DOUBLE;
}

// Why libsndfile did not open the file, without the "Error : " that some of its reasons start with.
std::string openingError()
{
  std::string reason = sf_strerror(nullptr);
  const std::string prefix = "Error : ";
  return reason.starts_with(prefix) ? reason.substr(prefix.size()) : reason;
}

// Counts in units of 2^30 bytes: 4,800,004,096 bytes read as "4.5 GiB".
std::string gibibytes(uint64_t bytes)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f GiB", static_cast<double>(bytes) / (1u << 30));
  return text;
}

} // namespace

SF_VIRTUAL_IO SoundFileWriter::io()
{
  // The order is that of SF_VIRTUAL_IO's members: length, seek, read, write, tell.
  return {ioLength, ioSeek, ioRead, ioWrite, ioTell};
}

SoundFileWriter::SoundFileWriter(ByteSink& byteSink, const std::string& fileName, int format,
                                 int sampleRate, int channelCount,
                                 std::optional<uint64_t> expectedFrames)
    : sink(byteSink), name(fileName), written(format), channels(channelCount)
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_RF64 | subtypeOf(format);
  const bool rf64Fits = sf_format_check(&info) != 0;
  // Stays empty when the frame count is unknown or bytesPerSample gives 0. For 600,000,000 stereo
  // frames of 4-byte samples it is 4,800,000,000 + 4096, more than 32 bits count, so WAV becomes
  // RF64 where RF64 takes the subtype.
  const std::optional<uint64_t> bytes =
      expectedFrames && bytesPerSample(format) > 0
          ? std::optional(*expectedFrames * static_cast<uint64_t>(channels) *
                              static_cast<uint64_t>(bytesPerSample(format)) +
                          kHeaderRoom)
          : std::nullopt;
  // WAV beyond its sizes is RF64; of a length not known in advance, RF64 that libsndfile
  // turns into WAV at the end while it fits.
  if (majorOf(format) == SF_FORMAT_WAV && rf64Fits && (!bytes || *bytes > kMax32BitSize))
  {
    written = SF_FORMAT_RF64 | subtypeOf(format);
    downgrades = !bytes;
  }
  // Checked against the container chosen above, so a WAV that became RF64 passes.
  if (bytes)
    checkSize(*bytes);
  info.format = written;
  SF_VIRTUAL_IO callbacks = io();
  file = sf_open_virtual(&callbacks, SFM_WRITE, &info, this);
  if (!file)
    fail(!sink.failure().empty() ? sink.failure() : openingError());
  if (downgrades)
    sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  // Integer formats clip what goes beyond full scale instead of wrapping it around.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter()
{
  if (file)
    sf_close(file);
}

void SoundFileWriter::fail(const std::string& reason)
{
  throw ToolError("cannot write " + name + ": " + reason);
}

void SoundFileWriter::checkSize(uint64_t bytes) const
{
  if (has32BitSizes(written) && bytes > kMax32BitSize)
    throw ToolError("cannot write " + name + ": " + containerName(written) +
                    " holds at most 4 GiB of samples, these take " + gibibytes(bytes) +
                    "; name it .wav, .rf64, .w64 or .caf");
}

std::string SoundFileWriter::reasonOfShortWrite() const
{
  // The sink's failure goes first: it is the cause, where libsndfile may see only a short count.
  if (!sink.failure().empty())
    return sink.failure();
  if (file && sf_error(file) != SF_ERR_NO_ERROR)
    return sf_strerror(file);
  return "the encoder took only part of the samples";
}

void SoundFileWriter::write(const double* interleaved, size_t count)
{
  if (count == 0)
    return;
  const double* samples = interleaved;
  const size_t n = count * static_cast<size_t>(channels);
  if (!hasNonFinite(written))
  {
    size_t first = 0;
    while (first < n && std::isfinite(interleaved[first]))
      ++first;
    if (first < n)
    {
      // The caller's samples are const, so the block is copied, but only when it holds a NaN or an
      // infinity. Those before first are already known to be finite.
      finite.assign(interleaved, interleaved + n);
      for (size_t i = first; i < n; ++i)
      {
        if (std::isfinite(finite[i]))
          continue;
        // Minus infinity becomes -1.0, plus infinity 1.0.
        finite[i] = std::isnan(finite[i]) ? 0.0 : std::copysign(1.0, finite[i]);
        ++replaced;
      }
      samples = finite.data();
    }
  }
  const sf_count_t put = sf_writef_double(file, samples, static_cast<sf_count_t>(count));
  // A full count is not enough: the sink may have failed while libsndfile still reports the frames
  // as taken.
  if (put != static_cast<sf_count_t>(count) || !sink.failure().empty())
    fail(reasonOfShortWrite());
  frames += count;
  // Catches a length that was not known in advance or that exceeds the expected one; the bytes
  // have reached the sink by then.
  checkSize(static_cast<uint64_t>(extent));
}

void SoundFileWriter::finish()
{
  // FLAC and MPEG write their headers with the first samples; an empty file would have none.
  if (frames == 0 && (majorOf(written) == SF_FORMAT_FLAC || majorOf(written) == SF_FORMAT_MPEG))
    sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  const int closed = sf_close(file);
  // sf_close frees the handle even when it returns an error, so file is cleared before anything
  // throws; otherwise the destructor would close it again. For the same reason the message below
  // comes from the error code, not the handle.
  file = nullptr;
  if (!sink.failure().empty())
    fail(sink.failure());
  if (closed != SF_ERR_NO_ERROR)
    fail(sf_error_number(closed));
  // libsndfile's WAV in place of RF64 has the extensible format header.
  if (downgrades && static_cast<uint64_t>(extent) <= kMax32BitSize)
    written = SF_FORMAT_WAVEX | subtypeOf(written);
  if (frames == 0 && sink.canReadBack() && !readsBack())
    fail("there are no samples, and an empty " + describeFormat(written) +
         " file does not read back");
}

bool SoundFileWriter::readsBack()
{
  // Called after sf_close, when the header is final. Seeking through ioSeek also resets position,
  // which ioTell reports.
  if (ioSeek(0, SEEK_SET, this) != 0)
    return false;
  SF_INFO info{};
  SF_VIRTUAL_IO callbacks = io();
  SNDFILE* back = sf_open_virtual(&callbacks, SFM_READ, &info, this);
  if (!back)
    return false;
  sf_close(back);
  return true;
}

sf_count_t SoundFileWriter::ioLength(void* self)
{
  return static_cast<SoundFileWriter*>(self)->sink.length();
}

sf_count_t SoundFileWriter::ioSeek(sf_count_t offset, int whence, void* self)
{
  auto& writer = *static_cast<SoundFileWriter*>(self);
  const sf_count_t at = writer.sink.seek(offset, whence);
  if (at >= 0)
    writer.position = at;
  return at;
}

sf_count_t SoundFileWriter::ioRead(void* data, sf_count_t count, void* self)
{
  auto& writer = *static_cast<SoundFileWriter*>(self);
  const sf_count_t got = writer.sink.read(data, count);
  if (got > 0)
    writer.position += got;
  return got;
}

sf_count_t SoundFileWriter::ioWrite(const void* data, sf_count_t count, void* self)
{
  auto& writer = *static_cast<SoundFileWriter*>(self);
  const sf_count_t put = writer.sink.write(data, count);
  if (put > 0)
  {
    writer.position += put;
    // Going back to rewrite a header must not shrink the extent: 44 bytes written at 0 in a file
    // of 1000 leave position 44 and extent 1000.
    writer.extent = std::max(writer.extent, writer.position);
  }
  return put;
}

sf_count_t SoundFileWriter::ioTell(void* self)
{
  return static_cast<SoundFileWriter*>(self)->position;
}

} // namespace tovrel
