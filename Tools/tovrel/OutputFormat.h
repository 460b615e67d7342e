#pragma once

// The format of the output file: the container that its name's extension asks for (".wav",
// ".flac", ".aiff", ...; the input's when the extension names none), with the input's sample
// encoding where that container has it, else 32-bit float, else 24-bit PCM (FLAC).

#include <string>

namespace tovrel
{

// A libsndfile format (major format and subtype) for the output path.
int chooseOutputFormat(const std::string& outputPath, int inputFormat, int sampleRate,
                       int channels);
// "WAV (Microsoft), Signed 16 bit PCM", as libsndfile names them.
std::string describeFormat(int format);
// True for integer encodings, which clip beyond full scale.
bool isIntegerFormat(int format);

} // namespace tovrel
