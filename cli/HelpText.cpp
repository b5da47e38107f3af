/*
 * Supplies the manual of the command as one constant text, with nothing computed or filled in. Its
 * statements are a hand-kept copy of rules that code elsewhere carries out: the operation names
 * QuickProcessor accepts, the default job count from PlanJobs, the skip line from KeptLine and the
 * kept-file rule from OverwritePolicy. A change to one of those has to be repeated here, since no
 * check ties the wording to the code.
 */
#include "cli/HelpText.h"

namespace tw::cli {

// The view points into a string literal, which lives as long as the program, so a caller may hold
// on to it without copying, and a call allocates nothing. The view's length is found by scanning
// to the terminating null, so the text must not contain a null character of its own: everything
// after it would be lost.
std::string_view HelpText() {
  // The raw literal ends only at a closing parenthesis followed by help and a quote, so quotes,
  // parentheses and backslashes can stand in the text unescaped. Line breaks and indentation are
  // output exactly as typed, so the columns and the line width are kept by hand. The text starts
  // right behind the opening parenthesis to avoid a blank first line, and the closing delimiter on
  // its own line supplies the final newline. The "equal share" of threads named in it is a
  // division rounded down, at least one: 8 cores and 3 files at once give 2 threads each.
  return R"help(Usage:
  tarnwell-cli [OPTIONS] --preset FILE.bps FILE...
  tarnwell-cli [OPTIONS] OPERATION FILE...
  tarnwell-cli [OPTIONS] redeye [--select X1,Y1,X2,Y2] FILE...

Runs Tarnwell's processing engine on image files without a display, the same way a
drop on one of the panel's boxes does.

With --preset, every FILE goes through the recipe stored in the preset file (written by
the processor editor's "Save as Preset", or a box's settings file): its procedures in
their running order, then the output settings (format, folder, new name, overwrite
question, file date, copy or move).

An OPERATION is one of the quick box's targets, applied in place:
  rotate-left     turn a quarter turn counter-clockwise
  rotate-right    turn a quarter turn clockwise
  rotate-180      turn half a turn
  flip-h          mirror left to right
  flip-v          mirror top to bottom
  auto-level      stretch each colour channel to the full range
  auto-contrast   stretch all channels together
JPEG files are rotated and flipped losslessly; partial blocks at the right and bottom
edges are trimmed.

redeye removes red eyes inside the ellipse inscribed in the rectangle X1,Y1 - X2,Y2
(inclusive pixel coordinates of the photo as it stands upright, turned by its EXIF
orientation as the red-eye fixer shows it), or in the whole photo without --select, and
writes the photo back upright (Orientation 1) in its own format and options.
--set General.AutoOrient=0 takes the stored pixels and keeps their orientation.

Options:
  --preset FILE.bps     the recipe to run; a file that does not exist is an error
  --set SECTION.KEY=VALUE
                        override one value of the recipe, as it would stand in a preset
                        file: for example --set PRM_Resize.Width=800,
                        --set JPEGSettings.Quality=90, --set General.SaveFormat=5,
                        --set ImageProc.Crop=1; may be repeated. Flags are True or
                        False (1 or 0 in General and ImageProc), numbers must lie in
                        the key's range; an unknown key or a value the key does not
                        take is an error that lists what is valid
  --overwrite ask|yes|no
                        what to do when a destination file exists and the recipe asks
                        before replacing: ask on the terminal, replace, or keep it. A
                        kept file gets the line "Processing NAME : skipped, OUT exists
                        (use --overwrite yes)". Without this option the question is
                        asked on a terminal; without a terminal the file is kept and
                        counts as failed (exit status 1), with --overwrite no it does
                        not
  --strip-gps           leave the GPS position out of the results' metadata (the same
                        as --set General.StripGPS=1)
  --date-source=file|capture
                        the date of the date tokens in new names and of the kept file
                        date: the source file's time (the default), or the photo's
                        capture time (EXIF DateTimeOriginal; the file's time for a
                        photo without one)
  --jobs N, -j N        process N files at the same time; error lines are still
                        printed in the order of the files. Default: one file per core
                        when there are several files and no question can come up
                        (--overwrite given, no terminal, or a recipe that does not
                        ask), else 1. Files with a common source or destination run one
                        after another, in the order given
  --recursive, -r       a folder stands for the files below it of every format
                        Tarnwell reads, depth first, each folder's entries in byte
                        order of their names; folders behind symbolic links are not
                        entered
  --dry-run, -n         print what each file would give (written, replaced, moved to
                        the trash, skipped) and touch nothing
  --fast                decode JPEG sources at a reduced scale when the recipe starts
                        with a Resize (--set PRM_Resize.FastDecode=True): not bit-exact,
                        about 2x faster on large shrinks
  --quiet, -q           no progress bar and no summary line
  --keys[=markdown|man] print every preset section and key, with what each accepts,
                        its default and what it does
  --help, -h            this text
  --version             the program's version

Options may also be written --jobs=4 or -j4, short options bundled (-qj4), after the
files, and "--" ends the options.

Formats: JPEG, PNG, TIFF, GIF, BMP, PCX, WebP and AVIF are read and written (SaveFormat 1
JPEG, 2 GIF, 3 BMP, 4 TIFF, 5 PNG, 6 PCX, 7 WebP, 8 AVIF; 0 keeps each file's format);
HEIC/HEIF and JPEG 2000 are read only, so an in-place operation or SaveFormat 0 on them
fails with "Unknown image format": choose an output format instead.

Every file that fails gets one line on standard error, "Processing NAME : REASON", and
the rest of the files are still processed. On a terminal the run ends with a line such as
"12 written, 1 failed, 2 skipped in 3.4 s". A source file is never lost: results are
written to a temporary file and renamed into place only when complete.

File dates: with the recipe's "keep date" setting on, a written file gets the source's
date: its modification time (Linux keeps no settable creation time), or with
--date-source=capture the photo's capture time. The same date fills the date tokens of
new names; when it cannot be read, the current time is used.

Metadata: results keep the photo's EXIF, XMP, IPTC, comment and colour profile as far as
their format holds them (JPEGSettings.KeepEXIF=False keeps only the colour profile), and
photos are turned upright from their EXIF orientation, which is then written as 1
(General.AutoOrient=0 keeps the stored pixels and orientation).

Ctrl-C starts no further file and lets the files under way finish (exit status 130);
a second Ctrl-C ends at once.

Environment: TARNWELL_THREADS=N limits the threads the program uses (default: one per
core); with several files at once, each file gets an equal share of them.

Exit status: 0 when every file was processed (or kept as --overwrite no asked), 1 when
some failed or an existing file was kept without --overwrite no, 2 for a mistake on the
command line (an unknown option, a missing preset file), 128 plus the signal's number
when a signal stopped the run.

Examples:
  tarnwell-cli rotate-right IMG_0001.jpg IMG_0002.jpg
  tarnwell-cli --preset ~/.config/tarnwell/presets/web.bps --jobs 8 *.jpg
  tarnwell-cli -n -r --preset web.bps ~/Pictures/2026
  tarnwell-cli --preset web.bps --set PRM_Resize.Width=1024 --overwrite yes photo.png
  tarnwell-cli redeye --select 410,300,470,350 portrait.jpg
)help";
}

}  // namespace tw::cli
