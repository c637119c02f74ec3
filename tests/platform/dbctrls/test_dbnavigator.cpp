// The navigator: which buttons are enabled in each state of the dataset, what each button does,
// the delete question, hints, the visible buttons and the events around a click.

#include "DbCtrlsTestUtil.h"

#include "platform/dbctrls/TDBNavigator.h"

using DBNavigatorTest = DbCtrlsTest;

namespace {

/// The enabled buttons as a string of 12 flags, "1" enabled, in button order.
QString EnabledFlags(const TDBNavigator& nav) {
    QString flags;
    for (int i = 0; i < NavButtonCount; ++i)
        flags += nav.Buttons(TNavigateBtn(i))->Enabled() ? u'1' : u'0';
    return flags;
}

} // namespace

TEST_F(DBNavigatorTest, ButtonsFollowTheDatasetState) {
    auto* nav = new TDBNavigator(form.get());
    nav->SetParent(form.get());
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000000000000")); // no data source
    nav->SetDataSource(dts);
    //                                           F P N L I D E P C R A C
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("001111100100")); // first record
    cds->Next();
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("111111100100"));
    cds->Last();
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("110011100100"));
    cds->Edit();
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("110011011000")); // post and cancel only then
    cds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Carlos"));
    cds->Post();
    // After a post neither end is reached, as on the host platform; the post is pending in the
    // change log: apply and cancel updates become available.
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("111111100111"));
    cds->MergeChangeLog();
    cds->EmptyDataSet();
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000010100100")); // empty: insert, edit, refresh
    nav->SetEnabled(false);
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000000000000"));
    nav->SetEnabled(true);
    cds->Close();
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000000000000"));
}

TEST_F(DBNavigatorTest, ButtonsActOnTheDatasetWithEventsAround) {
    auto* nav = new TDBNavigator(form.get());
    nav->SetParent(form.get());
    nav->SetDataSource(dts);
    QStringList calls;
    nav->BeforeAction = [&](TComponent*, TNavigateBtn b) {
        calls << QStringLiteral("before %1 at %2").arg(b).arg(cds->RecNo());
    };
    nav->OnClick = [&](TComponent*, TNavigateBtn b) {
        calls << QStringLiteral("click %1 at %2").arg(b).arg(cds->RecNo());
    };

    nav->Buttons(nbLast)->Click();
    EXPECT_EQ(cds->RecNo(), 3);
    nav->Buttons(nbPrior)->Click();
    EXPECT_EQ(cds->RecNo(), 2);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("before 3 at 1"), QStringLiteral("click 3 at 3"),
                                  QStringLiteral("before 1 at 3"), QStringLiteral("click 1 at 2")}));
    nav->Buttons(nbFirst)->Click();
    nav->Buttons(nbNext)->Click();
    EXPECT_EQ(cds->RecNo(), 2);

    nav->Buttons(nbEdit)->Click();
    EXPECT_EQ(cds->State(), dsEdit);
    cds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bruno"));
    nav->Buttons(nbCancel)->Click();
    EXPECT_EQ(Name(), QStringLiteral("Beto"));
    nav->Buttons(nbInsert)->Click();
    EXPECT_EQ(cds->State(), dsInsert);
    cds->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    nav->Buttons(nbPost)->Click();
    EXPECT_EQ(cds->RecordCount(), 4);
    nav->Buttons(nbCancelUpdates)->Click();
    EXPECT_EQ(cds->RecordCount(), 3);

    // Without an active data source nothing happens but OnClick.
    cds->Close();
    calls.clear();
    nav->BtnClick(nbNext);
    EXPECT_EQ(calls, QStringList{QStringLiteral("click 2 at -1")});
}

TEST_F(DBNavigatorTest, ARecordPostedIntoAnEmptyDatasetCanBeBrowsedAndDeletedAtOnce) {
    auto* nav = new TDBNavigator(form.get());
    nav->SetParent(form.get());
    nav->SetDataSource(dts);
    nav->SetConfirmDelete(false);
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        cds->EmptyDataSet();
        cds->MergeChangeLog();
        //                                           F P N L I D E P C R A C
        EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000010100100"));
        if (append)
            cds->Append();
        else
            nav->Buttons(nbInsert)->Click();
        cds->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
        nav->Buttons(nbPost)->Click();
        ASSERT_EQ(cds->RecordCount(), 1);
        EXPECT_FALSE(cds->Bof());
        EXPECT_FALSE(cds->Eof());
        EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("111111100111"));

        nav->Buttons(nbDelete)->Click();
        EXPECT_EQ(cds->RecordCount(), 0);
        EXPECT_TRUE(cds->Bof());
        EXPECT_TRUE(cds->Eof());
        EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000010100111"));
    }
    // Deleting the last of several records from the middle of the list leaves both ends set too.
    cds->AppendRecord({1, QStringLiteral("Ana")});
    cds->AppendRecord({2, QStringLiteral("Beto")});
    nav->Buttons(nbLast)->Click();
    nav->Buttons(nbDelete)->Click();
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("111111100111"));
    nav->Buttons(nbDelete)->Click();
    EXPECT_TRUE(cds->Bof() && cds->Eof());
    EXPECT_EQ(EnabledFlags(*nav), QStringLiteral("000010100111"));
}

TEST_F(DBNavigatorTest, DeleteAsksFirstWhileConfirmDeleteIsOn) {
    auto* nav = new TDBNavigator(form.get());
    nav->SetParent(form.get());
    nav->SetDataSource(dts);
    ASSERT_TRUE(nav->ConfirmDelete());

    driver.AnswerMessage(mrCancel);
    nav->Buttons(nbDelete)->Click();
    EXPECT_EQ(cds->RecordCount(), 3);
    ASSERT_EQ(driver.Met().size(), 1);
    EXPECT_EQ(driver.Met()[0].Text, QStringLiteral("¿Borrar registro?"));
    EXPECT_EQ(driver.Met()[0].DlgType, mtConfirmation);

    driver.AnswerMessage(mrOk);
    nav->Buttons(nbDelete)->Click();
    EXPECT_EQ(cds->RecordCount(), 2);
    EXPECT_EQ(Name(), QStringLiteral("Beto"));

    // Off: deleted without a question (the driver fails the test on any dialog).
    nav->SetConfirmDelete(false);
    nav->Buttons(nbDelete)->Click();
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(driver.Met().size(), 2);
}

TEST_F(DBNavigatorTest, HintsVisibleButtonsAndLayout) {
    auto* nav = new TDBNavigator(form.get());
    nav->SetParent(form.get());
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), QStringLiteral("Primer registro"));
    EXPECT_EQ(nav->Buttons(nbPost)->Hint(), QStringLiteral("Grabar cambios"));
    // Given hints replace the own ones by position; a blank one keeps the own hint.
    nav->SetHintList({QStringLiteral("Primero"), QString(), QStringLiteral("Siguiente")});
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), QStringLiteral("Primero"));
    EXPECT_EQ(nav->Buttons(nbPrior)->Hint(), QStringLiteral("Registro anterior"));
    EXPECT_EQ(nav->Buttons(nbNext)->Hint(), QStringLiteral("Siguiente"));
    nav->Hints()->Clear();
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), QStringLiteral("Primer registro"));

    EXPECT_EQ(nav->VisibleButtons(), DefaultNavButtons);
    EXPECT_FALSE(nav->Buttons(nbApplyUpdates)->Visible());
    nav->SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast}));
    nav->SetBounds(0, 0, 102, 25);
    // 102 pixels over four buttons: 26, 26, 25, 25, side by side without gaps.
    QList<QRect> bounds;
    for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
        bounds << nav->Buttons(b)->BoundsRect();
    EXPECT_EQ(bounds, (QList<QRect>{QRect(0, 0, 26, 25), QRect(26, 0, 26, 25), QRect(52, 0, 25, 25),
                                    QRect(77, 0, 25, 25)}));
    EXPECT_FALSE(nav->Buttons(nbInsert)->Visible());
    EXPECT_EQ(nav->Buttons(nbFirst)->ClassName(), QStringLiteral("TNavButton"));
}
