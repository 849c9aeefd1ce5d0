#include "acquisition/elcomat.h"
#include "app/settings/sensorform.h"
#include "platform/qt/qtservices.h"
#include "platform/serialport.h"
#include "support/elcomat_devsim.h"
#include "support/testfolder.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

class SensorSearch : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&services); }
    void TearDown() override {
        platform::SetComPortResolver(nullptr);
        platform::install(nullptr);
    }
    // The rows of the result list as "port: status".
    static std::vector<std::string> rows(const T_wek_sensorform& form) {
        std::vector<std::string> out;
        for (int r = 0; r < form.results()->rowCount(); ++r)
            out.push_back(form.results()->item(r, 0)->text().toStdString() + ": " +
                          form.results()->item(r, 1)->text().toStdString());
        return out;
    }

    platform::qt::QtServices services;
    TestFolder folder;
};

// The instrument is found on the port it answers on; a port whose device is gone leaves the
// list, and a port where nothing answers says so. Accepting hands back the port found.
TEST_F(SensorSearch, FindsTheInstrumentAndDropsPortsThatAreNotThere) {
    ElcomatDevsim sim(KIV_DEVSIM, {"elcomat", "--model", "10", "--x", "1", "--y", "2"});
    ASSERT_FALSE(sim.Path().empty());
    // COM 3: a serial line with nothing on its far end; COM 5: a device that is gone.
    const int line = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    ASSERT_EQ(::grantpt(line), 0);
    ASSERT_EQ(::unlockpt(line), 0);
    const std::string quietPath = ::ptsname(line);
    const std::string path = sim.Path(), gone = folder.File("gone");
    platform::SetComPortResolver([&](int com) {
        return com == 7 ? path : com == 3 ? quietPath : com == 5 ? gone : std::string();
    });
    t_elcomat sensor(10, false);
    T_wek_sensorform form(sensor, "ELCOMAT", {3, 5, 7});
    form.show();
    auto* accept = form.findChild<QPushButton*>(QStringLiteral("Accept"));
    EXPECT_FALSE(accept->isEnabled());
    form.Start();
    EXPECT_EQ(form.State(), T_wek_sensorform::Idle);
    EXPECT_EQ(form.FoundPort(), 7);
    const auto shown = rows(form);
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0], "COM 3: ELCOMAT not found");
    EXPECT_EQ(shown[1], "COM 7: ok");
    ASSERT_TRUE(accept->isEnabled());
    accept->click();
    EXPECT_EQ(form.result(), 7 * 256 + 1);
    ::close(line);
}

} // namespace
