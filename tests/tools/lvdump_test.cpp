// lvdump as a person uses it: run on logfiles, its JSON read back.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "logwriter/wan_vitals.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

namespace lw = logwriter;
using testing_support::TempDir;

QJsonObject RunLvdump(const QStringList& files, TempDir& registry) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LUMIVAR_REGISTRY_DIR", QString::fromStdString(registry.path().string()));
  p.setProcessEnvironment(env);
  p.start(QString(LUMIVAR_BIN_DIR) + "/lvdump", files);
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return doc.object();
}

TEST(LvdumpTest, PrintsEveryFileWithItsWholeCube) {
  TempDir dir;
  lw::WanLogfile file;
  file.filters = {"IP"};
  file.samples.resize(3);
  for (std::uint32_t n = 0; n < 3; ++n) {
    auto& s = file.samples[n];
    s.ticks = n * 3000;
    s.directions[0].counters = {n * 3, n * 1000, 0, 0, 0};  // 1000 bytes in 3 frames per interval
    s.directions[0].values[4] = 2048;
  }
  const auto good = dir / "link.dat";
  lw::BuildWanLogfile(file).Write(good);
  const auto broken = dir / "broken.dat";
  lw::WriteBytes(broken, {1, 2, 3});

  TempDir registry;
  const QJsonObject root =
      RunLvdump({QString::fromStdString(good.string()), QString::fromStdString(broken.string())}, registry);
  const QJsonArray files = root["logfiles"].toArray();
  ASSERT_EQ(files.size(), 2);

  const QJsonObject link = files[0].toObject();
  EXPECT_TRUE(link["Imported"].toBool());
  EXPECT_TRUE(link["Messages"].toArray().isEmpty());
  EXPECT_EQ(link["DirectionCount"].toInt(), 2);
  EXPECT_EQ(link["LineRate1"].toDouble(), 2'048'000);
  const QJsonObject m = link["Measurements"].toArray()[0].toObject();
  EXPECT_EQ(m["SampleCount"].toInt(), 3);
  EXPECT_EQ(m["Groups"].toArray().size(), 4);
  EXPECT_EQ(m["Groups"].toArray()[3].toObject()["Stats"].toArray()[0].toObject()["UserLabel"].toString(), "IP");
  EXPECT_EQ(m["SampleTimes"].toArray()[1].toArray()[2].toDouble(), 3.0);

  const QJsonObject values = m["Values"].toObject();
  const QJsonArray dims = values["dims"].toArray();
  ASSERT_EQ(dims.size(), 5);
  const int D = dims[0].toInt(), S = dims[1].toInt(), R = dims[2].toInt(), G = dims[3].toInt(), N1 = dims[4].toInt();
  EXPECT_EQ((std::vector<int>{D, S, R, G, N1}), (std::vector<int>{2, 11, 1, 4, 4}));
  const QJsonArray data = values["data"].toArray();
  ASSERT_EQ(data.size(), D * S * R * G * N1);
  auto cell = [&](int d, int s, int r, int g, int n) {
    return data[(((((d - 1) * S + (s - 1)) * R + (r - 1)) * G + (g - 1)) * N1) + n].toDouble();
  };
  EXPECT_EQ(cell(1, 1, 1, 2, 2), 1000);                // bytes of sample 2
  EXPECT_EQ(cell(1, 2, 1, 2, 2), 3);                   // frames
  EXPECT_EQ(cell(1, 8, 1, 1, 2), 1000.0 / 3);          // frame length reads back exactly
  EXPECT_EQ(cell(1, 3, 1, 1, 3), 1000.0 * 8 / 3);      // bit rate

  const QJsonObject bad = files[1].toObject();
  EXPECT_FALSE(bad["Imported"].toBool());
  ASSERT_EQ(bad["Messages"].toArray().size(), 1);
  EXPECT_TRUE(bad["Messages"].toArray()[0].toString().startsWith(QString::fromStdString(broken.string())));
  EXPECT_TRUE(bad["Measurements"].toArray().isEmpty());
}

}  // namespace
