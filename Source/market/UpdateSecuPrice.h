#pragma once
// "获取证券价格": closing prices of listed securities of the latest day, one day, a range of days or
// price files, into the shared price table and the book. Embedded on the "股票收盘价" tab of the
// online update dialog.
#include "PriceFrame.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace market {

class TUpdateSecuPriceFm : public TPriceFrameFm
{
    Q_OBJECT
public:
    explicit TUpdateSecuPriceFm(QWidget *parent = nullptr);
    ~TUpdateSecuPriceFm() override;

    // "浏览": the price files to read.
    void RzBBBrowseFileClick();
    // "浏览" follows the file option as the other options' controls follow theirs.
    void RzRadioGroupClick() override;
    void SetFiles(const QStringList &Files);
    QStringList Files() const { return m_files; }

    QCheckBox *RzCBOnlyHave = nullptr;
    QPushButton *RzBBBrowseFile = nullptr;
    QLineEdit *RzEFile = nullptr;

protected:
    const TKindTexts &Texts() const override;
    int RecordCount(const TReplyDocument &Document) const override;
    bool ReadReply(const TReplyDocument &Document, TPriceLines &Lines) const override;
    TApplyResult Apply(const TPriceLines &Lines, TDateTime Day) override;
    void LogResult(const TApplyResult &Result) override;
    void RunOtherOption(int Index) override;
    bool CanStart() override;
    void SetOptionsEnabled(bool Enabled) override;

private:
    void ReadPriceFile(const QString &FileName);
    QStringList m_files;
};

} // namespace market
