import xapian

import tavrin.xapian

indexer = tavrin.xapian.Indexer()  # the dictionary of TAVRIN_DIC, or the installed one

database = xapian.WritableDatabase("example.db", xapian.DB_CREATE_OR_OVERWRITE)
for text in ["中国人民银行发布公告", "工作电视电话会议在京召开", "全国工作会议今天开幕"]:
    document = xapian.Document()
    document.set_data(text)
    indexer.index_text(document, text)  # postings at tavrin's positions
    database.add_document(document)
database.commit()

enquire = xapian.Enquire(database)
for typed, rule in [("人民 银行", "all"),            # both words
                    ('"工作会议"', "all"),            # the phrase: not 工作电视电话会议
                    ("全国的会议在哪里开", "any")]:    # ranked by any of its words
    enquire.set_query(indexer.parse_query(typed, rule=rule))
    matches = enquire.get_mset(0, 10)
    print(f"{typed}: {matches.size()} hit(s)")
    for m in matches:
        print("  " + m.document.get_data().decode())
