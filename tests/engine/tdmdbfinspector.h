#pragma once
// Tests look at the job tables' raw records: orders, deletion marks, field texts.

#include "engine/dmdbf.h"

namespace Engine {

class TdmDbfInspector {
public:
    explicit TdmDbfInspector(TdmDbf& tables) : m_tables(tables) {}
    Store::TTzDbf& emails() { return m_tables.m_emails; }
    Store::TTzDbf& visitar() { return m_tables.m_visitar; }
    Store::TTzDbf& visitadas() { return m_tables.m_visitadas; }

private:
    TdmDbf& m_tables;  // the tables looked at
};

}  // namespace Engine
