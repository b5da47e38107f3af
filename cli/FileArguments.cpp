#include "cli/FileArguments.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "imageio/ImageFormats.h"

namespace tw::cli {

namespace fs = std::filesystem;

namespace {

// A regular file (or a link to one) with the extension of a format the loader reads.
bool IsPhotoFile(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error) &&
         FindFormatByExtension(entry.path().extension().string()) != nullptr;
}

std::vector<TFileArgument> PhotosBelow(const std::string& folder) {
  std::vector<fs::path> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error))
    if (IsPhotoFile(*it)) paths.push_back(it->path());
  if (error) return {{folder, "Processing " + folder + " : " + error.message()}};
  if (paths.empty()) return {{folder, "Processing " + folder + " : no photos in it"}};
  // Paths compare name by name, each in byte order: a folder's photos come right where
  // the folder's name sorts among its siblings, as a depth-first walk meets them.
  std::ranges::sort(paths);
  std::vector<TFileArgument> files;
  for (const fs::path& path : paths) files.push_back({path.string(), {}});
  return files;
}

}  // namespace

std::vector<TFileArgument> ExpandFileArguments(const std::vector<std::string>& arguments,
                                               bool recursive) {
  std::vector<TFileArgument> files;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (!fs::is_directory(argument, error)) {
      files.push_back({argument, {}});
    } else if (!recursive) {
      files.push_back({argument, "Processing " + argument + " : " + argument +
                                     " is a folder (use -r to process the photos in it)"});
    } else {
      std::ranges::move(PhotosBelow(argument), std::back_inserter(files));
    }
  }
  return files;
}

}  // namespace tw::cli
