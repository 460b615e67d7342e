#pragma once

// The format of the output file: the container that its name's extension asks for (".wav",
// ".flac", ".ogg", ".opus", ".mp3", ...; the input's when the name has none), with the input's
// sample encoding where that container has it, else 32-bit float, else 24-bit or 16-bit PCM,
// else the container's codec. An extension of no container that libsndfile can write is refused.

#include <string>

namespace tovrel
{

// A libsndfile format (major format and subtype) for the output path. Throws ToolError naming
// the extensions that can be written when there is none for the path.
int chooseOutputFormat(const std::string& outputPath, int inputFormat, int sampleRate,
                       int channels);
// "WAV (Microsoft), Signed 16 bit PCM", as libsndfile names them.
std::string describeFormat(int format);
// "WAV (Microsoft)": the container alone.
std::string containerName(int format);
// Bytes per sample of the plain encodings (PCM, float, A-law and u-law), 0 for the others.
int bytesPerSample(int format);
// True for integer encodings, which clip beyond full scale.
bool isIntegerFormat(int format);

} // namespace tovrel
