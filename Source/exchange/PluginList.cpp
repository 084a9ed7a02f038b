#include "PluginList.h"

namespace {

TPluginList::Factory &factory()
{
    static TPluginList::Factory instance;
    return instance;
}

} // namespace

TPluginList::TPluginList() { ScanFolder(); }

TPluginList::~TPluginList() = default;

// No host yet: nothing is installed, and no file is read or loaded to find out.
void TPluginList::ScanFolder() { m_plugins.clear(); }

const TPluginInfo *TPluginList::GetPlugin(int Index) const
{
    return Index >= 0 && Index < m_plugins.size() ? &m_plugins.at(Index) : nullptr;
}

int TPluginList::IndexOfId(int Id) const
{
    for (qsizetype i = 0; i < m_plugins.size(); ++i)
        if (m_plugins.at(i).Id == Id)
            return int(i);
    return -1;
}

QString TPluginList::NameOfId(int Id) const
{
    const int index = IndexOfId(Id);
    return index >= 0 ? m_plugins.at(index).Name : QStringLiteral("未知");
}

bool TPluginList::RunPlugin(int Id, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
                            int OptType)
{
    Q_UNUSED(ClientNo);
    Q_UNUSED(AcctNo);
    Q_UNUSED(AcctName);
    Q_UNUSED(OptType);
    // Without a host there is nothing to run, even for an ID a list of its own reports.
    Q_UNUSED(Id);
    return false;
}

std::unique_ptr<TPluginList> TPluginList::Create()
{
    if (factory())
        if (auto list = factory()())
            return list;
    return std::make_unique<TPluginList>();
}

void TPluginList::SetFactory(Factory Make) { factory() = std::move(Make); }
