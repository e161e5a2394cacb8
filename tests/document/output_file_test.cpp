// Files a person names for writing (a PDF, a saved text, an exported chart)
// are written only to a regular file or a new name in an existing folder.
// A symbolic link, named pipe, device or folder, a missing folder or a file
// taken for a folder is refused with the reason before anything is written,
// and is left exactly as it was.
#include <gtest/gtest.h>

#include <map>

#include "document/pdf/pdf.h"
#include "document/rich_text_box.h"
#include "document_fixture.h"
#include "platform/graph_export.h"
#include "platform/output_file.h"
#include "support/output_targets.h"
#include "support/temp_dir.h"

namespace {

using platform::CheckOutputFile;
using platform::OutputRefusal;
using testing_support::DescribeOutputTarget;
using testing_support::TempDir;

constexpr platform::WriteResult kFailed = platform::WriteResult::Failed;

const std::map<std::string, std::error_code> kRefusals = {
    {"symbolic link", OutputRefusal::SymbolicLink},
    {"named pipe", OutputRefusal::NamedPipe},
    {"device", OutputRefusal::Device},
    {"folder", OutputRefusal::Folder},
    {"missing folder", OutputRefusal::MissingFolder},
    {"file as folder", std::make_error_code(std::errc::not_a_directory)},
};

TEST(OutputFileTest, OnlyARegularFileOrANewNameInAFolderMayBeWritten) {
  TempDir dir;
  EXPECT_FALSE(CheckOutputFile(dir / "new.pdf"));
  testing_support::WriteFile(dir / "old.pdf", "old");
  EXPECT_FALSE(CheckOutputFile(dir / "old.pdf"));
  // Only the name itself must not be a link: a linked folder is a folder.
  std::filesystem::create_directory_symlink(dir.path(), dir / "linked-folder");
  EXPECT_FALSE(CheckOutputFile(dir / "linked-folder" / "new.pdf"));
  EXPECT_TRUE(CheckOutputFile(""));

  const auto targets = testing_support::MakeRefusedOutputTargets(dir.path());
  EXPECT_EQ(targets.size(), 7u);
  for (const auto& target : targets) {
    const std::error_code refusal = CheckOutputFile(target.path);
    EXPECT_EQ(refusal, kRefusals.at(target.kind)) << target.path << ": " << refusal.message();
  }
  EXPECT_EQ(std::error_code(OutputRefusal::SymbolicLink).message(),
            "The name is a symbolic link; only a regular file or a new name is written");
}

// The PDF, the saved text and the exported chart pictures, each onto every
// name that must be refused.
TEST(OutputFileTest, WritersRefuseTheNameAndLeaveItAsItWas) {
  document_fixture::App();
  doc::Document document;
  document_fixture::BuildSample(document);
  doc::RichTextBox box;
  box.setPlainText("Summary");
  const platform::graph::GraphState chart;

  TempDir dir;
  for (const auto& target : testing_support::MakeRefusedOutputTargets(dir.path())) {
    const std::string before = DescribeOutputTarget(target);
    const std::string expected = kRefusals.at(target.kind).message();
    const QString name = QString::fromStdString(target.path.string());

    QString pdfError;
    EXPECT_EQ(doc::WritePdf(document, target.path, {}, &pdfError), kFailed) << target.path;
    EXPECT_TRUE(pdfError.contains(QString::fromStdString(expected))) << target.path << ": " << pdfError.toStdString();
    std::error_code textError;
    EXPECT_EQ(box.SaveFile(name, 1252, textError), kFailed) << target.path;
    EXPECT_EQ(textError.message(), expected) << target.path;
    std::error_code pngError;
    EXPECT_EQ(platform::graph::SavePng(chart, QSize(64, 48), name, &pngError), kFailed) << target.path;
    EXPECT_EQ(pngError.message(), expected) << target.path;
    EXPECT_EQ(platform::graph::SaveSvg(chart, QSizeF(64, 48), name), kFailed) << target.path;

    EXPECT_EQ(DescribeOutputTarget(target), before) << target.path;
  }
}

}  // namespace
