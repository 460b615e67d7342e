/*
 * Reads a file's ELF header and program header table and compares the offsets found there with the
 * file's size. The checks run from the front of the file to the back, so each read relies on
 * bounds already tested. An empty string means no complaint, which includes files this check
 * leaves to the loader.
 */
#include "Harness/ElfCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace harness
{

namespace
{

// For example, size 5000, "its segment 1 ends" and 6096 give "it is cut short: it ends at byte
// 5000, its segment 1 ends at byte 6096".
std::string cut(off_t size, const std::string& what, uint64_t end)
{
  return "it is cut short: it ends at byte " + std::to_string(size) + ", " + what + " at byte " +
         std::to_string(end);
}

std::string check(int fd)
{
  struct stat status
  {
  };
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    return "";
  const off_t size = status.st_size;
  Elf64_Ehdr header{};
  if (size < static_cast<off_t>(EI_NIDENT))
    return "it is cut short or no shared object: it has " + std::to_string(size) + " bytes";
  // Only the identification bytes are required here, so that a file ending inside its ELF header
  // is still recognised and reported as cut below.
  if (pread(fd, &header, sizeof(header), 0) < static_cast<ssize_t>(EI_NIDENT) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB)
    return "";
  if (size < static_cast<off_t>(sizeof(header)))
    return cut(size, "its ELF header", sizeof(header));
  if (header.e_phentsize != sizeof(Elf64_Phdr))
    return "";
  const uint64_t tableEnd = header.e_phoff + uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
  // The offset is tested by itself because a huge e_phoff could make tableEnd wrap around to a
  // small number.
  if (header.e_phoff > static_cast<uint64_t>(size) || tableEnd > static_cast<uint64_t>(size))
    return cut(size, "its program headers end", tableEnd);
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  const auto tableBytes = static_cast<ssize_t>(segments.size() * sizeof(Elf64_Phdr));
  if (pread(fd, segments.data(), static_cast<size_t>(tableBytes),
            static_cast<off_t>(header.e_phoff)) != tableBytes)
    return cut(size, "its program headers end", tableEnd);
  for (size_t i = 0; i < segments.size(); ++i)
  {
    const Elf64_Phdr& segment = segments[i];
    const uint64_t end = segment.p_offset + segment.p_filesz;
    // A segment with no bytes in the file cannot be cut. An end below the offset means that the
    // sum wrapped around.
    if (segment.p_filesz > 0 && (end < segment.p_offset || end > static_cast<uint64_t>(size)))
      return cut(size, "its segment " + std::to_string(i) + " ends", end);
  }
  return "";
}

} // namespace

std::string checkElfSegments(const std::string& path)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return ""; // the loader says why
  const std::string problem = check(fd);
  close(fd);
  return problem;
}

} // namespace harness
