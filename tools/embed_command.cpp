// embed: a launcher that carries an archive as its "MyArchiv" resource.
#include "expander/archive_format.h"
#include "expander/entry_reader.h"
#include "expander/quarnel.h"
#include "platform/name_codepage.h"
#include "tools/archive_input.h"
#include "tools/archive_walk.h"
#include "tools/commands.h"
#include "tools/entry_check.h"
#include "tools/extract_rules.h"
#include "tools/launcher_branding.h"
#include "tools/launcher_stub.h"
#include "tools/messages.h"
#include "tools/output_file.h"
#include "tools/safe_names.h"

namespace tools {

void EmbedCommand(const Options& options, CommandContext& context) {
  // The inputs are read and checked before the stub is looked for: a bad icon or version string
  // is reported as such, whatever the stub.
  const LauncherBranding branding = ReadLauncherBranding(options);
  LauncherTarget target = LauncherTarget::kLinux;
  const bool hasTarget = ParseLauncherTarget(options.launcher, target);
  const std::string stubPath = options.stub.empty()
                                   ? FindStub(target, context.executable, context.stubFolder)
                                   : options.stub;
  std::vector<uint8_t> stub = ReadInputFile(stubPath);
  if (hasTarget) CheckStubFormat(stub, target, stubPath);
  platform::TMemoryStream held;
  std::vector<uint8_t>& archive = held.Bytes();
  archive = ReadInputFile(options.archive);
  // A launcher with something else in place of its archive, or with a cut or damaged one, would
  // only fail when it is run, at the customer's: the archive is walked as list walks it.
  if (archive.size() < static_cast<size_t>(expander::ArchiveHeaderSize) ||
      !std::equal(expander::ArchiveSignature.begin(), expander::ArchiveSignature.end(),
                  archive.begin()))
    throw ECommandError(Quoted(options.archive) + ": not an archive");
  expander::TQuarnel q;
  expander::TEntryReader reader(held);
  const expander::ArchiveHeader header = CheckedHeader(&q, reader, options.archive);
  // The launcher expands every entry by the component's own rules into its folder: an entry it
  // would write elsewhere, one no file can have, a locked one (a launcher has no key) or one
  // whose data is damaged is refused here rather than met at the customer's.
  const platform::TNameCodePage names(options.codePage);
  const std::string methodId = header.MethodIdString();
  std::vector<std::string> refusals;
  const TWalkEnd end =
      WalkEntries(reader, held, [&](const expander::EntryHeader& entry, const std::string& name) {
        std::string reason = InvalidNameReason(name);
        if (reason.empty()) reason = UnsafeNameReason(name);
        if (!reason.empty())
          reason += "; the launcher would fail on it or write it elsewhere";
        else if (entry.Locked > 0)
          reason = "it is locked, and a launcher has no key";
        const std::string shown = ShownName(names, name);
        if (!reason.empty()) {
          refusals.push_back(Quoted(options.archive) + ": entry '" + shown + "': " + reason);
          return;
        }
        // Its data as test checks it: a damaged entry would stop the launcher there. Data cut
        // short is the walk's to report.
        try {
          CheckEntryData(q, held, entry, shown, methodId, options.archive);
        } catch (const std::exception& e) {
          refusals.push_back(EnglishMessage(e, options.archive, shown));
        }
      });
  for (const std::string& refusal : refusals) ReportFailure(context, refusal);
  ReportWalkEnd(context, options.archive, end, header, names);
  if (context.failed) return;
  // Written beside the target and renamed: replacing the archive of a launcher in place cannot
  // destroy the launcher when the write fails.
  TOutputFile out(options.output);
  const EmbedReport report = WriteLauncher(out, stubPath, stub, archive, branding);
  out.Commit();
  ReportEmbedding(report, stubPath, options.output, context);
}

}  // namespace tools
