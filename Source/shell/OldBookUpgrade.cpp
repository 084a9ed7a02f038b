// The conversion of a book of the old format (one with the table TBBeta) into a book of this
// version: its data is exported, the book is backed up, replaced by a new book from the template and
// the data imported into that.
//
// Nothing is deleted before the backup is in place: when the backup cannot be made the conversion
// stops with the old book untouched and the exported data kept. On any failure the book is closed.
#include "MainCtrl.h"

#include "UpgradeBetaBookUFM.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "tvUtils.h"

#include "BookRights.h"
#include "JetConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The first column of the first row of a select with one bound text; 0 when none.
int idByName(const QString &Sql, const QString &Name)
{
    if (!CurrentConnection || !CurrentConnection->IsConnected())
        return 0;
    try {
        jet::Statement st = CurrentConnection->GetConnection()->prepare(Sql);
        st.bindText(1, Name);
        return st.step() && !st.columnIsNull(0) ? int(st.columnInt(0)) : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

bool TMainCtrl::upgradeWithConversion(const QString &File)
{
    const TMainCtrlHooks &hooks = Hooks();
    const QString failedText = QStringLiteral("账簿升级失败！");

    // 2. The exported data goes into a folder of this user's own, never to a name others can foresee.
    QTemporaryDir tempDir(QDir::tempPath() + QStringLiteral("/Larkspend-upgrade-XXXXXX"));
    if (!tempDir.isValid()) {
        m_book->CloseBook();
        ShowErrorBox(failedText, QStringLiteral("E_00002"));
        return false;
    }
    const QString temp = tempDir.filePath(QStringLiteral("~TV265C.TMP"));
    // 3.
    ShowUpgradeProgress(QFileInfo(File).fileName(), m_book->GetVersion());
    Site->SetEnabled(false);

    // 4. What the new book takes over.
    const QString digest = m_book->GetPassword();
    QString homeClass;
    int homeParam = 0;
    bool homeIsAcct = false;
    QString currencyName;
    QString budgetName;
    if (TheBusiSetting) {
        TheBusiSetting->GetHomePage(homeClass, homeParam, homeIsAcct);
        currencyName = TheBusiSetting->BaseCurrencyName;
        int budget = 0;
        try {
            budget = TheBusiSetting->GetCurrBudgetID();
        } catch (...) {
        }
        TLsQuery q;
        q.GetSQLValue(QStringLiteral("select Name from TBBudget where ID=%1").arg(budget), QStringLiteral("Name"), budgetName);
    }

    bool success = false;
    bool backedUp = false;
    win::TBookRights rights; // the old book's, once it is backed up (none: the user's alone)
    const QString backup = m_book->GetBackupFileName(File, true);
    // 5.
    SetUpgradeInfo(QStringLiteral("正在导出账簿数据"));
    if (hooks.ExportForUpgrade(temp, m_book->GetVersion(), UpgradeBetaBookFm) == 0) {
        // 6.
        StepUpgradeProgress(-1);
        SetUpgradeInfo(QStringLiteral("正在备份账簿"));
        const QString shadow = m_book->GetShadowFileName(QString());
        // The shadow copy of this open is made in the background: only a finished, checked one is
        // the old book. The backup replaces one of the same name only once it is whole, and is
        // written only into the file the copy made (the backup folder may be shared).
        if (m_book->FinishShadowCopy() != TShadowCopyState::Done || !m_book->CopyBookFile(shadow, backup)) {
            // No copy of the old book: stop before anything is deleted and keep the exported data.
            tempDir.setAutoRemove(false);
            m_book->CloseBook();
            CloseUpgradeProgress();
            Site->SetEnabled(true);
            ShowErrorBox(failedText + QStringLiteral("\r\r无法备份账簿 %1，原账簿未作任何改动；导出的数据保留在 %2 中。")
                                          .arg(File, QDir::toNativeSeparators(temp)),
                         QStringLiteral("E_00002"));
            return false;
        }
        backedUp = true;
        // 7.
        m_book->CloseBook();
        // 8.
        SetUpgradeInfo(QStringLiteral("正在创建新账簿"));
        // The new book keeps the rights of the old one (a family's book stays open to the family).
        if (const win::TBookRights old = win::TBookRights::OfFile(File); old.Lends())
            rights = old;
        const bool made = QFile::remove(File) && m_book->CreateBook(File);
        if (made)
            rights.GiveToOwnFile(File);
        if (made && m_book->OpenBook(File, QString()) == 0 && m_book->GetVersion().toDouble() > 4.04) {
            // 9.
            StepUpgradeProgress(-1);
            SetUpgradeInfo(QStringLiteral("正在导入账簿数据"));
            success = hooks.ImportForUpgrade(temp, UpgradeBetaBookFm) == 0;
            // 10. Each setting counts: a new book that lost the old one's password or base currency
            // is no conversion (the old book goes back).
            if (success && TheBusiSetting) {
                if (!digest.isEmpty()) {
                    success = TheBusiSetting->SetPasswordHash(digest);
                    if (success)
                        m_book->PasswordHash = digest;
                }
                success = success && TheBusiSetting->SetHomePage(homeClass, homeParam, homeIsAcct);
                const int currency =
                    idByName(QStringLiteral("SELECT TransObjID FROM TBCurrency WHERE ChineseName = ?1"), currencyName);
                success = success && TheBusiSetting->SetBaseCurrency(currency > 0 ? currency : 1);
                const int budget = idByName(QStringLiteral("SELECT ID FROM TBBudget WHERE Name = ?1"), budgetName);
                success = success && TheBusiSetting->SetCurrBudgetID(budget > 0 ? budget : 1);
            }
        }
    }
    // 11.
    CloseUpgradeProgress();
    Site->SetEnabled(true);
    if (success) {
        ShowMsgBox(QStringLiteral("账簿升级完成！\r\r升级前的账簿已自动备份到Backup\\Upgrade目录下，以备您日后查用。"));
        return true;
    }
    m_book->CloseBook();
    // The old book goes back over the new one in one step, written as the backup was.
    if (backedUp && QFileInfo(backup).isFile() && m_book->CopyBookFile(backup, File)) {
        rights.GiveToOwnFile(File);
        QFile::remove(backup);
    }
    ShowErrorBox(failedText, QStringLiteral("E_00002"));
    return false;
}
